# The rooms of src/ and the rooms each one uses directly; a room may use every
# room it reaches through these, and no other. Both the library targets and the
# include check read this table.
set(QXA_ROOMS platform common crypto transport model cache risk output tradeclient automation dispatcher commands api)

set(QXA_ROOM_USES_platform "")
set(QXA_ROOM_USES_common platform)
set(QXA_ROOM_USES_crypto common)
set(QXA_ROOM_USES_transport crypto)
set(QXA_ROOM_USES_model transport)
set(QXA_ROOM_USES_cache model)
set(QXA_ROOM_USES_risk cache)
# output and tradeclient are siblings: neither uses the other.
set(QXA_ROOM_USES_output risk)
set(QXA_ROOM_USES_tradeclient risk)
# automation is the trade client's second face for an automation host: nothing uses it.
set(QXA_ROOM_USES_automation tradeclient)
set(QXA_ROOM_USES_dispatcher output tradeclient)
set(QXA_ROOM_USES_commands dispatcher)
set(QXA_ROOM_USES_api commands)

# Sub-rooms: a room may keep its files in sub-folders, one per family
# (src/<room>/<sub-room>/), each named in QXA_ROOM_PARTS_<room>; CONTRIBUTING.md
# says what each holds. A room of QXA_ROOMS_IN_PARTS keeps every file in a
# sub-room and is included through them only ("tradeclient/events/OrderEvents.h").
# Inside a room any sub-room may use another: the room's core types (the
# session, the cache's stores) hold members of most families and are taken by all.
set(QXA_ROOMS_IN_PARTS tradeclient cache)
set(QXA_ROOM_PARTS_tradeclient session poll requests events records transactions files dumps portfolio)
set(QXA_ROOM_PARTS_cache stores securities positions ops events queries margin rates)

# QXA_ROOM_REACH_<room>: the room itself and every room below it that it may use.
foreach(room ${QXA_ROOMS})
  set(reach ${room})
  set(todo ${QXA_ROOM_USES_${room}})
  while(todo)
    list(POP_FRONT todo next)
    if(NOT next IN_LIST reach)
      list(APPEND reach ${next})
      list(APPEND todo ${QXA_ROOM_USES_${next}})
    endif()
  endwhile()
  set(QXA_ROOM_REACH_${room} ${reach})
endforeach()
