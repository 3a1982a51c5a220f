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

# The cloud functions endpoint: the account deletion posts to
# <endpoint>/deleteAccount. Locally the development daemon answers it.
if(QUORVAL_PROFILE STREQUAL "local")
    set(_functions_url "http://127.0.0.1:8767")
else()
    set(_functions_url "https://europe-west1-quorval.cloudfunctions.example")
endif()
set(QUORVAL_FUNCTIONS_URL "${_functions_url}" CACHE STRING "Cloud functions endpoint (POST /deleteAccount)")
# The product's web site (the user guide is its page /guide.html).
set(QUORVAL_WEBSITE_URL "https://www.quorval.example" CACHE STRING "Product web site")

# The legal notice: who publishes the application and who hosts and
# processes its data. A publisher sets these for a release; the defaults say
# plainly that they are still to be filled in.
set(_todo "à renseigner par l'éditeur")
set(QUORVAL_PUBLISHER_NAME "[Nom de l'éditeur, ${_todo}]" CACHE STRING "Legal notice: publisher's name")
set(QUORVAL_PUBLISHER_ADDRESS_LINE1 "[Adresse de l'éditeur, ${_todo}]" CACHE STRING "Legal notice: publisher's address, first line")
set(QUORVAL_PUBLISHER_ADDRESS_LINE2 "[Code postal et ville, ${_todo}]" CACHE STRING "Legal notice: publisher's address, second line")
set(QUORVAL_PUBLISHER_SIRET "[Numéro SIRET, ${_todo}]" CACHE STRING "Legal notice: publisher's SIRET number")
set(QUORVAL_PUBLISHER_EMAIL "[Adresse e-mail de contact, ${_todo}]" CACHE STRING "Legal notice: publisher's contact e-mail")
set(QUORVAL_PUBLISHER_WEBSITE "[Site web de l'éditeur, ${_todo}]" CACHE STRING "Legal notice: publisher's web address")
set(QUORVAL_PUBLISHER_COURT "[Tribunal de commerce du siège, ${_todo}]" CACHE STRING "Legal notice: commercial court of the publisher's seat")
set(QUORVAL_HOSTING_COMPANY "[Nom de l'hébergeur, ${_todo}]" CACHE STRING "Legal notice: hosting company")
set(QUORVAL_HOSTING_ADDRESS "[Adresse de l'hébergeur, ${_todo}]" CACHE STRING "Legal notice: hosting company's address")
set(QUORVAL_HOSTING_PHONE "[Téléphone de l'hébergeur, ${_todo}]" CACHE STRING "Legal notice: hosting company's telephone")
set(QUORVAL_AI_PROVIDER_COMPANY "[Société et adresse du fournisseur de l'API Gemini, ${_todo}]" CACHE STRING "Legal notice: AI provider's company and address")
set(QUORVAL_MICROSOFT_PROVIDER_COMPANY "[Société et adresse du fournisseur Microsoft 365, ${_todo}]" CACHE STRING "Legal notice: Microsoft 365 provider's company and address")
# The cloud project (identity and document services). The six options below
# identify it; the local profile uses a demo project, which the local
# emulators serve without credentials.
if(QUORVAL_PROFILE STREQUAL "local")
    set(_cloud_api_key "demo-quorval-local-emulator-web-key-039")
    set(_cloud_app_id "1:000000000000:web:0000000000000000000000")
    set(_cloud_sender_id "000000000000")
    set(_cloud_project_id "demo-quorval")
    set(_cloud_auth_domain "demo-quorval.firebaseapp.com")
    set(_cloud_storage_bucket "demo-quorval.appspot.com")
    set(_identity_url "http://127.0.0.1:9099/identitytoolkit.googleapis.com")
    set(_identity_token_url "http://127.0.0.1:9099/securetoken.googleapis.com")
    set(_documents_url "http://127.0.0.1:8080")
else()
    set(_cloud_api_key "")
    set(_cloud_app_id "")
    set(_cloud_sender_id "")
    set(_cloud_project_id "")
    set(_cloud_auth_domain "")
    set(_cloud_storage_bucket "")
    set(_identity_url "https://identitytoolkit.googleapis.com")
    set(_identity_token_url "https://securetoken.googleapis.com")
    set(_documents_url "https://firestore.googleapis.com")
endif()

set(QUORVAL_CLOUD_API_KEY "${_cloud_api_key}" CACHE STRING "Cloud project: web API key (39 characters)")
set(QUORVAL_CLOUD_APP_ID "${_cloud_app_id}" CACHE STRING "Cloud project: application id")
set(QUORVAL_CLOUD_MESSAGING_SENDER_ID "${_cloud_sender_id}" CACHE STRING "Cloud project: messaging sender id")
set(QUORVAL_CLOUD_PROJECT_ID "${_cloud_project_id}" CACHE STRING "Cloud project: project id")
set(QUORVAL_CLOUD_AUTH_DOMAIN "${_cloud_auth_domain}" CACHE STRING "Cloud project: authentication domain")
set(QUORVAL_CLOUD_STORAGE_BUCKET "${_cloud_storage_bucket}" CACHE STRING "Cloud project: storage bucket")
set(QUORVAL_IDENTITY_URL "${_identity_url}" CACHE STRING "Identity service: accounts interface")
set(QUORVAL_IDENTITY_TOKEN_URL "${_identity_token_url}" CACHE STRING "Identity service: token interface")
set(QUORVAL_DOCUMENTS_URL "${_documents_url}" CACHE STRING "Document database: REST interface")

string(LENGTH "${QUORVAL_CLOUD_API_KEY}" _cloud_api_key_length)
if(NOT _cloud_api_key_length EQUAL 39)
    message(WARNING "QUORVAL_CLOUD_API_KEY should be the project's 39-character web API key")
endif()
