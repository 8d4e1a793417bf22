#!/usr/bin/python3

# SPDX-FileCopyrightText: the Larkspan developers
#
# SPDX-License-Identifier: MIT

"""A share that stops answering, for the tests of what a read that never
returns does to the program.

Mounts FOLDER read-only at MOUNT_POINT through FUSE (Debian's python3-fusepy
and fuse3). A read of a file named after --stuck does not return until it is
let go; everything else reads as FOLDER holds it.

    stuck_share.py FOLDER MOUNT_POINT [--direct-io] [--stuck NAME]...

--direct-io: every read goes to this server, as on a network share whose
pages the kernel does not keep: a reader then waits for its answer even
when it is told to end.

Says "mounted" on standard output once the mount answers, and "stuck NAME"
each time a read of NAME starts to wait. Takes these lines on standard
input:

    hold NAME     reads of NAME wait from now on
    release NAME  the reads of NAME that wait go on, and later ones too

At the end of its input every read goes on, and it unmounts and ends.
Where no FUSE mount can be had it says why on standard error and exits 77.
"""

import errno
import os
import shutil
import subprocess
import sys
import threading

try:
    from fusepy import FUSE, FuseOSError, Operations
except ImportError:
    try:
        from fuse import FUSE, FuseOSError, Operations
    except ImportError:
        print("python3-fusepy is not installed", file=sys.stderr)
        sys.exit(77)


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


class StuckShare(Operations):
    def __init__(self, folder, stuck):
        self.folder = folder
        self.stuck = set(stuck)
        self.changed = threading.Condition()

    def _real(self, path):
        return os.path.join(self.folder, path.lstrip("/"))

    def hold(self, name):
        with self.changed:
            self.stuck.add(name)

    def release(self, name=None):
        with self.changed:
            if name is None:
                self.stuck.clear()
            else:
                self.stuck.discard(name)
            self.changed.notify_all()

    def init(self, path):
        say("mounted")

    def getattr(self, path, fh=None):
        try:
            info = os.lstat(self._real(path))
        except OSError as error:
            raise FuseOSError(error.errno)
        return {key: getattr(info, key) for key in (
            "st_mode", "st_nlink", "st_size", "st_uid", "st_gid", "st_atime", "st_mtime",
            "st_ctime")}

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self._real(path))

    def readlink(self, path):
        return os.readlink(self._real(path))

    def statfs(self, path):
        info = os.statvfs(self._real(path))
        return {key: getattr(info, key) for key in (
            "f_bavail", "f_bfree", "f_blocks", "f_bsize", "f_favail", "f_ffree", "f_files",
            "f_flag", "f_frsize", "f_namemax")}

    def open(self, path, flags):
        if flags & (os.O_WRONLY | os.O_RDWR):
            raise FuseOSError(errno.EROFS)
        return os.open(self._real(path), os.O_RDONLY)

    def read(self, path, size, offset, fh):
        name = os.path.basename(path)
        with self.changed:
            if name in self.stuck:
                say("stuck " + name)
                self.changed.wait_for(lambda: name not in self.stuck)
        return os.pread(fh, size, offset)

    def release_file(self, fh):
        os.close(fh)

    def __call__(self, op, *args):
        # "release" is FUSE's name for closing a file; this class's own
        # release lets reads go on.
        if op == "release":
            return self.release_file(args[1])
        return super().__call__(op, *args)


def unmount(mount_point):
    for command in (["fusermount3", "-u", "-z", mount_point], ["umount", "-l", mount_point]):
        if shutil.which(command[0]) and subprocess.run(
                command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
            return


def take_commands(share, mount_point):
    for line in sys.stdin:
        words = line.split(maxsplit=1)
        if len(words) == 2 and words[0] == "hold":
            share.hold(words[1].strip())
        elif len(words) == 2 and words[0] == "release":
            share.release(words[1].strip())
    share.release()
    unmount(mount_point)


def main():
    arguments = sys.argv[1:]
    if len(arguments) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    folder, mount_point = arguments[0], arguments[1]
    stuck = []
    direct_io = False
    rest = arguments[2:]
    while rest:
        if rest[0] == "--direct-io":
            direct_io = True
            rest = rest[1:]
        elif rest[0] == "--stuck" and len(rest) > 1:
            stuck.append(rest[1])
            rest = rest[2:]
        else:
            print(__doc__, file=sys.stderr)
            return 2
    # A session of its own, so that a test killed with its process group
    # still leaves it to see the end of its input and unmount.
    try:
        os.setsid()
    except OSError:
        pass
    if not os.path.exists("/dev/fuse"):
        print("there is no /dev/fuse", file=sys.stderr)
        return 77
    share = StuckShare(os.path.abspath(folder), stuck)
    threading.Thread(target=take_commands, args=(share, mount_point), daemon=True).start()
    try:
        options = {"direct_io": True} if direct_io else {}
        FUSE(share, mount_point, foreground=True, nothreads=False, ro=True, **options)
    except RuntimeError as error:
        print("FUSE could not mount here (%s)" % error, file=sys.stderr)
        return 77
    return 0


if __name__ == "__main__":
    sys.exit(main())
