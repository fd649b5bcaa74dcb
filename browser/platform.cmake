# The console in a web page: a WebAssembly build (emcmake). A program is a
# folder of static files with its page (qb_add_program in CMakeLists.txt),
# which is tested in headless Chromium (tests/browser/, the browser job).
qb_platform(browser WHEN EMSCRIPTEN BACKEND BrowserBackend LIBRARY browser_console)
