# Configures the release preset in a scratch folder: a plain-HTTP update endpoint is refused, and
# so is a public key that is not a minisign public key; an HTTPS endpoint with a real key is taken
# (that configure is then stopped by a plain-HTTP API origin, a check that comes after, so it stays
# short).
# cmake -DSOURCE=<checkout> -DWORK=<scratch folder> -P releasepreset.cmake
set(endpointRefusal "A release build needs an HTTPS update endpoint")
set(keyRefusal "VITRELLA_UPDATE_PUBKEY is not a minisign public key")
set(originRefusal "A release build needs an HTTPS API origin")
set(https "https://updates.vitrella.test/{{target}}/{{arch}}/{{current_version}}")

# base64 of a public-key file that "minisign -G" wrote:
#   untrusted comment: minisign public key 987F77E1D5140B26
#   RWQmCxTV4Xd/mGsszTfpmpjNvsytOXGvfWtwNfTOFTBVZ8O+vzX1rgwc
set(key "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgOTg3Rjc3RTFENTE0MEIyNgpSV1FtQ3hUVjRYZC9tR3NzelRmcG1wak52c3l0T1hHdmZXdHdOZlRPRlRCVlo4Tyt2elgxcmd3Ywo=")

function(configure_release endpoint pubkey origin out)
    file(REMOVE_RECURSE "${WORK}")
    execute_process(
        COMMAND "${CMAKE_COMMAND}" --preset release -B "${WORK}"
            "-DVITRELLA_UPDATE_ENDPOINT=${endpoint}" "-DVITRELLA_UPDATE_PUBKEY=${pubkey}"
            "-DVITRELLA_API_ORIGIN=${origin}"
        WORKING_DIRECTORY "${SOURCE}"
        RESULT_VARIABLE status
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    file(REMOVE_RECURSE "${WORK}")
    set(${out} "${status}\n${output}" PARENT_SCOPE)
endfunction()

configure_release("http://updates.vitrella.test/{{target}}/{{arch}}/{{current_version}}" "${key}"
    "https://api.vitrella.test" plain)
if(plain MATCHES "^0\n" OR NOT plain MATCHES "${endpointRefusal}")
    message(FATAL_ERROR "the release preset took a plain-HTTP update endpoint:\n${plain}")
endif()

# Each is base64 of a file that is not a minisign public key: the comment line alone; a key line of
# the prehashed signature's algorithm "ED" in place of "Ed"; a key line cut to 48 characters.
foreach(wrongKey
        "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXk="
        "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgOTg3Rjc3RTFENTE0MEIyNgpSVVFtQ3hUVjRYZC9tR3NzelRmcG1wak52c3l0T1hHdmZXdHdOZlRPRlRCVlo4Tyt2elgxcmd3Ywo="
        "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgOTg3Rjc3RTFENTE0MEIyNgpSV1FtQ3hUVjRYZC9tR3NzelRmcG1wak52c3l0T1hHdmZXdHdOZlRPRlRCVlo4TysK")
    configure_release("${https}" "${wrongKey}" "https://api.vitrella.test" wrong)
    if(wrong MATCHES "^0\n" OR NOT wrong MATCHES "${keyRefusal}")
        message(FATAL_ERROR "the release preset took the public key ${wrongKey}:\n${wrong}")
    endif()
endforeach()

configure_release("${https}" "${key}" "http://api.vitrella.test" secure)
if(secure MATCHES "${endpointRefusal}" OR secure MATCHES "${keyRefusal}" OR
   NOT secure MATCHES "${originRefusal}")
    message(FATAL_ERROR "the release preset refused an HTTPS update endpoint and a real key:\n${secure}")
endif()
