# Settings of the build: where the application finds its services.
# The "local" profile (the default, used by `make run` and the tests) points
# everything at services on 127.0.0.1; a real deployment sets the production
# values of these cache variables (see CMakePresets.json, preset "release").

set(QUORVAL_PROFILE "local" CACHE STRING "Service profile: local or production")
set_property(CACHE QUORVAL_PROFILE PROPERTY STRINGS local production)

if(QUORVAL_PROFILE STREQUAL "local")
    set(_daemon_host "127.0.0.1")
    set(_daemon_port 8765)
    set(_daemon_tls OFF)
else()
    set(_daemon_host "daemon.quorval.example")
    set(_daemon_port 443)
    set(_daemon_tls ON)
endif()

set(QUORVAL_DEFAULT_DAEMON_HOST "${_daemon_host}" CACHE STRING "Default daemon host")
set(QUORVAL_DEFAULT_DAEMON_PORT "${_daemon_port}" CACHE STRING "Default daemon port")
option(QUORVAL_DEFAULT_DAEMON_TLS "Default daemon link uses TLS (wss)" ${_daemon_tls})

if(QUORVAL_DEFAULT_DAEMON_TLS)
    set(QUORVAL_DEFAULT_DAEMON_TLS_BOOL true)
else()
    set(QUORVAL_DEFAULT_DAEMON_TLS_BOOL false)
endif()

# The update endpoint: the check asks GET <endpoint>/version once per run.
# Locally it is a loopback HTTP server (tests start their own); in production
# the maker's HTTPS server.
if(QUORVAL_PROFILE STREQUAL "local")
    set(_update_endpoint "http://127.0.0.1:8766")
else()
    set(_update_endpoint "https://updates.quorval.example")
endif()
set(QUORVAL_UPDATE_ENDPOINT "${_update_endpoint}" CACHE STRING "Update endpoint (GET /version)")
