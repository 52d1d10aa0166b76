# Configures the release preset in a scratch folder, once with a plain-HTTP update endpoint, which
# it must refuse, and once with an HTTPS one, which it must take (that configure is then stopped
# by a plain-HTTP API origin, a check that comes after, so it stays short).
# cmake -DSOURCE=<checkout> -DWORK=<scratch folder> -P releasepreset.cmake
set(refusal "A release build needs an HTTPS update endpoint")
set(key "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXk=")

function(configure_release endpoint origin out)
    file(REMOVE_RECURSE "${WORK}")
    execute_process(
        COMMAND "${CMAKE_COMMAND}" --preset release -B "${WORK}"
            "-DVITRELLA_UPDATE_ENDPOINT=${endpoint}" "-DVITRELLA_UPDATE_PUBKEY=${key}"
            "-DVITRELLA_API_ORIGIN=${origin}"
        WORKING_DIRECTORY "${SOURCE}"
        RESULT_VARIABLE status
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    file(REMOVE_RECURSE "${WORK}")
    set(${out} "${status}\n${output}" PARENT_SCOPE)
endfunction()

configure_release("http://updates.vitrella.test/{{target}}/{{arch}}/{{current_version}}"
    "https://api.vitrella.test" plain)
if(plain MATCHES "^0\n" OR NOT plain MATCHES "${refusal}")
    message(FATAL_ERROR "the release preset took a plain-HTTP update endpoint:\n${plain}")
endif()

configure_release("https://updates.vitrella.test/{{target}}/{{arch}}/{{current_version}}"
    "http://api.vitrella.test" secure)
if(secure MATCHES "${refusal}" OR NOT secure MATCHES "A release build needs an HTTPS API origin")
    message(FATAL_ERROR "the release preset refused an HTTPS update endpoint:\n${secure}")
endif()
