# Settings for the Windows build.
target_compile_definitions(zeltra_platform PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)

# Every program linked with the library is one self-contained .exe: the C and C++
# run-times and winpthread go inside, so that only system DLLs are imported and
# nothing has to be copied beside it.
target_link_options(zeltra_platform INTERFACE -static -static-libgcc -static-libstdc++)
# The text layer stands on base alone: its tests and fuzz replays take the same options.
target_link_options(zeltra_text INTERFACE -static -static-libgcc -static-libstdc++)
