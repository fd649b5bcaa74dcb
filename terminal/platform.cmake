# The console on a POSIX terminal: the platform of every host that no other
# platform claims. Its tests: the layer's own, and programs run in a
# pseudo-terminal. Its programs are executables.
qb_platform(terminal OTHERWISE BACKEND TerminalBackend TESTS terminal e2e)
