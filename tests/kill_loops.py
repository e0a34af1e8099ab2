#!/usr/bin/env python3
"""Kills quirno with SIGKILL at random moments of its saves and checks what is left.

usage: tests/kill_loops.py QUIRNO_BINARY [KILLS_PER_ROAD]

Four roads: `import --force` of a form and `write` of a display file, each by
rename (a plain file) and in place (a second hard link). After every kill the
file must hold the old or the new bytes (in place, a mix is allowed until the
next run), and the next run (an import of another form into the same
directory) must leave the old or the new bytes and no .quirno-* file anywhere.
Not part of the ordinary suite: it takes a minute or two.
"""
import os
import random
import signal
import subprocess
import sys
import tempfile
import time


def own_files(*dirs):
    found = []
    for d in dirs:
        for root, _, names in os.walk(d):
            found += [os.path.join(root, n) for n in names if n.startswith(('.quirno-', 'quirno-'))]
    return found


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def write(path, data):
    with open(path, 'wb') as f:
        f.write(data)


def run(binary, cwd, env, *args):
    return subprocess.run([binary, *args], cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, check=False)


def road(binary, kills, command, in_place, rng):
    d = tempfile.mkdtemp(prefix='quirno-kill-loop.')
    tmp = os.path.join(d, 'tmp')
    os.mkdir(tmp)
    env = dict(os.environ, TMPDIR=tmp)
    body = ''.join(chr(65 + i % 26) * 78 + '\n' for i in range(48))  # 50 lines at most with the first: nothing lost
    write(os.path.join(d, 'a.txt'), ('OLD\n' + body).encode())
    write(os.path.join(d, 'b.txt'), ('NEW\n' + body[::-1]).encode())
    forms, bulletins = [], []
    for text in ('a.txt', 'b.txt'):
        assert run(binary, d, env, 'import', '--force', '--name', 'T', text).returncode == 0
        forms.append(read(os.path.join(d, 'T.FRM')))
        assert run(binary, d, env, 'write', 'T').returncode == 0
        bulletins.append(read(os.path.join(d, 'T.BBS')))
    target = os.path.join(d, 'T.FRM' if command == 'import' else 'T.BBS')
    versions = forms if command == 'import' else bulletins
    if in_place:
        os.link(target, target + '.link')

    # A kill lands anywhere in a run that lasts about this long.
    start = time.monotonic()
    for _ in range(5):
        run(binary, d, env, 'import', '--force', '--name', 'T', 'a.txt')
    span = (time.monotonic() - start) / 5
    if command == 'write':  # the old bulletin: the first form's
        write(os.path.join(d, 'T.FRM'), forms[0])
        assert run(binary, d, env, 'write', 'T').returncode == 0
    assert read(target) == versions[0]

    counts = dict(kills=0, alive=0, old=0, new=0, mix=0, left=0, undo=0, restored=0, leftovers=0, bad=0)
    current = 0
    for _ in range(kills):
        new = 1 - current
        if command == 'import':
            args = ['import', '--force', '--name', 'T', 'ab'[new] + '.txt']
        else:
            write(os.path.join(d, 'T.FRM'), forms[new])
            args = ['write', 'T']
        p = subprocess.Popen([binary, *args], cwd=d, env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
        time.sleep(rng.uniform(0, span * 1.2))
        counts['alive'] += p.poll() is None
        p.send_signal(signal.SIGKILL)
        p.wait()
        counts['kills'] += 1
        now = read(target)
        state = 'old' if now == versions[current] else 'new' if now == versions[new] else 'mix'
        counts[state] += 1
        if state == 'mix' and not in_place:
            counts['bad'] += 1
        counts['left'] += bool(own_files(d))
        undo = [f for f in own_files(d) if f.endswith('.undo')]
        counts['undo'] += bool(undo)

        # The next run writes into the same directory.
        r = run(binary, d, env, 'import', '--force', '--name', 'U', 'a.txt')
        after = read(target)
        if r.returncode != 0 or after not in versions:
            counts['bad'] += 1
        if undo and after == versions[current] and now != after:
            counts['restored'] += 1
        if in_place and read(target + '.link') != after:
            counts['bad'] += 1
        left = own_files(d)
        counts['leftovers'] += len(left)
        for f in left:
            os.unlink(f)
        current = versions.index(after) if after in versions else current
    subprocess.run(['rm', '-rf', d], check=False)
    return counts


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    binary = os.path.abspath(sys.argv[1])
    kills = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    rng = random.Random(20)
    failed = False
    for command in ('import', 'write'):
        for in_place in (False, True):
            c = road(binary, kills, command, in_place, rng)
            name = f"{command} {'in place' if in_place else 'by rename'}"
            print(f"{name:18}: {c['kills']} kills ({c['alive']} while running): {c['old']} old, {c['new']} new, "
                  f"{c['mix']} mixed before the next run; {c['left']} left files, {c['undo']} of them an undo file, {c['restored']} put "
                  f"back; {c['leftovers']} leftovers after the next run; {c['bad']} wrong")
            failed = failed or c['bad'] or c['leftovers']
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()
