#pragma once
// Capability annotations for clang's thread-safety analysis (-Wthread-safety).
// Other compilers see nothing. A lock the analysis cannot follow (a mode chosen
// at run time, a re-entrant hold) is marked QXA_NO_THREAD_SAFETY_ANALYSIS with
// the reason beside it.

#if defined(__clang__)
#define QXA_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define QXA_THREAD_ANNOTATION(x)
#endif

#define QXA_CAPABILITY(name) QXA_THREAD_ANNOTATION(capability(name))
#define QXA_SCOPED_CAPABILITY QXA_THREAD_ANNOTATION(scoped_lockable)
#define QXA_GUARDED_BY(x) QXA_THREAD_ANNOTATION(guarded_by(x))
#define QXA_PT_GUARDED_BY(x) QXA_THREAD_ANNOTATION(pt_guarded_by(x))
#define QXA_ACQUIRED_BEFORE(...) QXA_THREAD_ANNOTATION(acquired_before(__VA_ARGS__))
#define QXA_ACQUIRED_AFTER(...) QXA_THREAD_ANNOTATION(acquired_after(__VA_ARGS__))
#define QXA_REQUIRES(...) QXA_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define QXA_REQUIRES_SHARED(...) QXA_THREAD_ANNOTATION(requires_shared_capability(__VA_ARGS__))
#define QXA_ACQUIRE(...) QXA_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define QXA_ACQUIRE_SHARED(...) QXA_THREAD_ANNOTATION(acquire_shared_capability(__VA_ARGS__))
#define QXA_RELEASE(...) QXA_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define QXA_RELEASE_SHARED(...) QXA_THREAD_ANNOTATION(release_shared_capability(__VA_ARGS__))
#define QXA_RELEASE_GENERIC(...) QXA_THREAD_ANNOTATION(release_generic_capability(__VA_ARGS__))
#define QXA_TRY_ACQUIRE(...) QXA_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define QXA_EXCLUDES(...) QXA_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define QXA_RETURN_CAPABILITY(x) QXA_THREAD_ANNOTATION(lock_returned(x))
#define QXA_NO_THREAD_SAFETY_ANALYSIS QXA_THREAD_ANNOTATION(no_thread_safety_analysis)
