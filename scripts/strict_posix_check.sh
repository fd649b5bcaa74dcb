#!/usr/bin/env bash
# The POSIX layer as a strict POSIX host that is not Linux would see it:
# every source of terminal/ compiled once more with the Linux and GNU
# macros taken away, and then searched for what macOS or the BSDs lack.
# Glibc declares some of that even then (sigtimedwait is POSIX), so the
# search goes by a list, each entry with its reason.
#
#   scripts/strict_posix_check.sh <build dir>   (configured: its compile_commands.json)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:?usage: $0 <build dir>}"

python3 - "$build_dir/compile_commands.json" "$PWD/terminal/" <<'EOF'
import json, re, shlex, subprocess, sys

# Calls that macOS or a BSD lacks, and why each is kept out.
FORBIDDEN_CALLS = {
    'sigtimedwait': 'macOS has no sigtimedwait: discard a pending signal by ignoring it',
    'sigwaitinfo': 'macOS has no sigwaitinfo',
    'pipe2': 'macOS has no pipe2: pipe, then fcntl for O_NONBLOCK and FD_CLOEXEC',
    'ppoll': 'macOS has no ppoll',
    'accept4': 'macOS has no accept4',
    'clock_nanosleep': 'macOS has no clock_nanosleep: nanosleep or poll',
    'fdatasync': 'macOS declares no fdatasync: fsync',
    'posix_fallocate': 'macOS has no posix_fallocate',
    'fgetxattr': 'extended attributes differ on every system (macOS takes six arguments)',
    'syscall': 'system call numbers are Linux\'s own (and declared here only for the C++ library)',
}
# Headers that exist on Linux (or glibc) only.
FORBIDDEN_HEADERS = {
    'pty.h': 'openpty is in <util.h> on macOS and <libutil.h> on FreeBSD',
    'sys/xattr.h': 'Linux\'s extended attributes; macOS\'s have other arguments, the BSDs\' <sys/extattr.h>',
    'sys/sysmacros.h': 'glibc only: major and minor are in <sys/types.h> elsewhere',
    'sys/epoll.h': 'Linux only: poll, or kqueue on macOS and the BSDs',
    'sys/inotify.h': 'Linux only',
    'sys/signalfd.h': 'Linux only',
    'sys/eventfd.h': 'Linux only',
    'sys/prctl.h': 'Linux only',
    'malloc.h': 'glibc only: <stdlib.h>',
}
# libstdc++ was built for glibc and its own headers (<memory>, through its
# atomic waits) call two functions that glibc declares only for GNU
# sources. Another host's C++ library has its own; declaring them here keeps
# the check on what our files call.
import os, tempfile
SHIM = os.path.join(tempfile.mkdtemp(), 'cxx_library_needs.h')
with open(SHIM, 'w') as shim:
    shim.write('#include <pthread.h>\n#include <time.h>\n'
               'extern "C" long syscall(long, ...) noexcept;\n'
               'extern "C" int pthread_cond_clockwait(pthread_cond_t*, pthread_mutex_t*, '
               'clockid_t, const struct timespec*) noexcept;\n')
STRICT = ['-U__linux__', '-U__linux', '-U__gnu_linux__', '-Ulinux', '-U_GNU_SOURCE',
          '-D_POSIX_C_SOURCE=200809L', '-include', SHIM]

commands_file, layer = sys.argv[1], sys.argv[2]
call_pattern = re.compile(r'\b(' + '|'.join(FORBIDDEN_CALLS) + r')\s*\(')
marker = re.compile(r'^# (\d+) "([^"]*)"((?: \d)*)$')
faults = 0
checked = 0
for entry in json.load(open(commands_file)):
    source = entry['file']
    if not source.startswith(layer):
        continue
    checked += 1
    args = shlex.split(entry['command']) if 'command' in entry else entry['arguments']
    kept = []
    skip = False
    for arg in args:
        if skip:
            skip = False
        elif arg in ('-o', '-MT', '-MF', '-MQ'):
            skip = True
        elif arg not in ('-c', '-MD', '-MMD'):
            kept.append(arg)
    command = kept[:1] + STRICT + kept[1:]
    run = subprocess.run(command + ['-fsyntax-only'], cwd=entry['directory'],
                         capture_output=True, text=True)
    if run.returncode != 0:
        print(f'{source}: does not compile as a strict POSIX host sees it:\n{run.stderr}')
        faults += 1
        continue
    expanded = subprocess.run(command + ['-E'], cwd=entry['directory'], capture_output=True,
                              text=True, check=True).stdout
    # Only what our own files say counts, after the preprocessor took out
    # what a non-Linux host does not compile.
    current = ''
    for line in expanded.splitlines():
        m = marker.match(line)
        if m:
            name, flags = m.group(2), m.group(3).split()
            if '1' in flags and current.startswith(layer):   # entering a file we include
                for header, reason in FORBIDDEN_HEADERS.items():
                    if name.endswith('/' + header):
                        print(f'{current}: includes <{header}>: {reason}')
                        faults += 1
            current = name
            continue
        if not current.startswith(layer):
            continue
        for call in call_pattern.findall(line):
            print(f'{current}: calls {call}: {FORBIDDEN_CALLS[call]}')
            faults += 1

if checked == 0:
    print(f'no source of {layer} in {commands_file}')
    sys.exit(1)
print(f'{checked} sources of {layer} checked as a strict POSIX host sees them: '
      f'{faults} faults')
sys.exit(1 if faults else 0)
EOF
