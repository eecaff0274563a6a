// The application object's life: made and started when the library is loaded,
// destroyed when it is unloaded.
#include "api/QXmlAccessDLLApp.h"

namespace qxa {

namespace {

struct LoadedLibrary {
    CQXmlAccessDLLApp app;
    LoadedLibrary() { app.InitInstance(); }
    ~LoadedLibrary() { app.ExitInstance(); }
};

LoadedLibrary g_library;

}  // namespace

CQXmlAccessDLLApp& GetApp() { return g_library.app; }

}  // namespace qxa
