# The command-line program on the core alone; tests link its library and run it in-process.
add_library(kelvaro_cli STATIC
    cli/Cli.cpp cli/Cli.h
    cli/CliOptions.cpp cli/CliOptions.h
    cli/CliSession.cpp cli/CliSession.h
    cli/CliCommands.cpp cli/CliCommands.h
    cli/LiveTable.cpp cli/LiveTable.h
    cli/CliView.cpp cli/CliView.h
    cli/CliLinkCommands.cpp)
target_link_libraries(kelvaro_cli PUBLIC kelvaro_diag)
target_compile_options(kelvaro_cli PRIVATE -Wall -Wextra)

add_executable(kelvaro-cli cli/CliMain.cpp)
target_link_libraries(kelvaro-cli PRIVATE kelvaro_cli)
set_target_properties(kelvaro-cli PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KELVARO_APP_DIR})
