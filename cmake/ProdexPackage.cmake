# The Debian package `prodex` (cpack -G DEB in the build folder;
# docs/deploy.md). The programs find the in-office module in lib/ beside
# their bin/ (through /proc/self/exe, which names the file behind a link), so
# they live in /usr/lib/prodex/bin with the module in /usr/lib/prodex/lib, and
# /usr/bin holds links to them.
if(NOT TARGET prodex_inoffice)
  return()
endif()

set(PRODEX_PRIVATE_DIR lib/prodex)
set(prodex_installed_programs)
foreach(program prodex-check prodex-server prodex)
  if(TARGET ${program})
    list(APPEND prodex_installed_programs ${program})
  endif()
endforeach()
install(TARGETS ${prodex_installed_programs} RUNTIME DESTINATION ${PRODEX_PRIVATE_DIR}/bin)
install(TARGETS prodex_inoffice LIBRARY DESTINATION ${PRODEX_PRIVATE_DIR}/lib)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/package/bin)
foreach(program IN LISTS prodex_installed_programs)
  file(CREATE_LINK ../${PRODEX_PRIVATE_DIR}/bin/${program} ${CMAKE_BINARY_DIR}/package/bin/${program} SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/package/bin/${program} DESTINATION bin)
endforeach()

# Installed, not enabled: the operator chooses the address and token first.
install(FILES ${CMAKE_SOURCE_DIR}/docs/deploy/prodex-server.service DESTINATION lib/systemd/system)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/deploy.md ${CMAKE_SOURCE_DIR}/docs/server.md
              ${CMAKE_SOURCE_DIR}/docs/json.md ${CMAKE_SOURCE_DIR}/docs/rules.md ${CMAKE_SOURCE_DIR}/docs/openapi.yaml
              ${CMAKE_SOURCE_DIR}/docs/prodex-check.schema.json
        DESTINATION share/doc/prodex)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/deploy/ DESTINATION share/doc/prodex/deploy)
install(FILES ${CMAKE_SOURCE_DIR}/examples/proposal_en.doc ${CMAKE_SOURCE_DIR}/examples/proposal_en_errors.doc
              ${CMAKE_SOURCE_DIR}/examples/proposal_ru.doc ${CMAKE_SOURCE_DIR}/examples/proposal_ru_errors.doc
        DESTINATION share/doc/prodex/examples)

# The office this build's component was made against, as the lowest version
# the package accepts.
execute_process(COMMAND dpkg-query -W -f=\${Version} libreoffice-writer OUTPUT_VARIABLE prodex_office_version
                ERROR_QUIET)
string(REGEX MATCH "^([0-9]+:)?[0-9]+\\.[0-9]+" prodex_office_version "${prodex_office_version}")
if(NOT prodex_office_version)
  set(prodex_office_version "4:7.4")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME prodex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "checks project proposals in Word documents against the funding form")
set(CPACK_PACKAGE_DESCRIPTION
    "Prodex checks a project proposal written in a Word document (.doc, .docx, .rtf) against the funding\n"
    "organisation's standard form, marks what is wrong in a copy and tells whether it may be sent. It\n"
    "drives the office to read and lay out the document. The package holds the desktop program (prodex),\n"
    "the command line (prodex-check), the HTTP service (prodex-server, with its systemd unit, not\n"
    "enabled) and the module they load into the office.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Prodex developers <prodex@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES TRUE)
# The libraries' packages (Qt, cpp-httplib, libzip, the office's UNO
# runtime) from the programs themselves; the office, its fonts and the
# service's needs by name.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS /usr/lib/libreoffice/program)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libreoffice-writer (>= ${prodex_office_version}), fonts-liberation2, fonts-crosextra-carlito, fonts-crosextra-caladea")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, fonts-dejavu-core, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "haproxy")
include(CPack)
