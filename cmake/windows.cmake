# Settings for the Windows build.
target_compile_definitions(zeltra PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
