# The console in a web page: a WebAssembly build (emcmake). Its page is
# tested in headless Chromium (tests/browser/, the browser job), not by ctest.
qb_platform(browser WHEN EMSCRIPTEN)
