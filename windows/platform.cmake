# The console in a Windows console window: a Windows build (MinGW-w64,
# cmake/mingw-w64.cmake), its tests run under Wine. Its programs are .exe
# files.
qb_platform(windows WHEN WIN32 BACKEND WindowsBackend PORTABLE_PARTS)
