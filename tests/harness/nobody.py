"""An X server and what runs on it as the user nobody, with a HOME of its own:
Debian's XScreenSaver daemon refuses to run hacks as root.

    with Nobody(settings) as x:             # settings: the ~/.xscreensaver text
        hack = x.install(program)           # a copy nobody may run
        x.start_daemon()
        x.command("-activate")
        img = x.screenshot()

Everything it starts ends with close(), the X server last.
"""
import os
import pwd
import shutil
import subprocess
import tempfile

import harness


class Nobody:
    # prefix: a command that every one of nobody's commands runs under (the
    # package tests' throwaway root, say); extra: more of their environment.
    def __init__(self, settings=None, width=1024, height=768, depth=24, prefix=()):
        self.prefix = list(prefix)
        self.extra = []
        self.procs = []
        self.xvfb = None
        self.work = tempfile.mkdtemp(prefix="undarel-nobody-")
        try:
            os.chmod(self.work, 0o755)
            self.home = os.path.join(self.work, "home")
            os.mkdir(self.home)
            pw = pwd.getpwnam("nobody")
            self.uid, self.gid = pw.pw_uid, pw.pw_gid
            os.chown(self.work, self.uid, self.gid)
            os.chown(self.home, self.uid, self.gid)
            if settings is not None:
                path = os.path.join(self.home, ".xscreensaver")
                with open(path, "w") as f:
                    f.write(settings)
                os.chown(path, self.uid, self.gid)
            self.xvfb, self.display = harness.start_xvfb(width, height, depth, self._as_nobody([]))
        except BaseException:
            self.close()
            raise

    def _as_nobody(self, cmd):
        return self.prefix + ["runuser", "-u", "nobody", "--", "env"] + self.env() + cmd

    def env(self):
        # No accessibility bus: it would outlive a session bus of the test's own.
        return (["HOME=" + self.home, "NO_AT_BRIDGE=1", "GTK_A11Y=none"] +
                (["DISPLAY=" + self.display] if self.xvfb else []) + self.extra)

    def install(self, program):
        """A copy of program in the work directory, which nobody can run."""
        path = os.path.join(self.work, os.path.basename(program))
        shutil.copy(program, path)
        os.chmod(path, 0o755)
        return path

    def running(self, path):
        """The process ids of the programs running from path (a copy install() made)."""
        found = []
        for pid in os.listdir("/proc"):
            if pid.isdigit():
                try:
                    if os.readlink("/proc/%s/exe" % pid) == path:
                        found.append(int(pid))
                except OSError:
                    pass
        return found

    def spawn(self, cmd, stderr=subprocess.DEVNULL):
        p = subprocess.Popen(self._as_nobody(cmd), stdout=subprocess.DEVNULL, stderr=stderr,
                             start_new_session=True)
        self.procs.append(p)
        return p

    def run(self, cmd, timeout=30):
        return subprocess.run(self._as_nobody(cmd), capture_output=True, text=True, timeout=timeout)

    def command(self, arg):
        """xscreensaver-command ARG, to its end."""
        return self.run(["xscreensaver-command", arg], timeout=20)

    def start_daemon(self):
        self.daemon = self.spawn(["xscreensaver", "-no-splash"])
        harness.wait_for(lambda: self.command("-version").returncode == 0, 15, "the daemon")
        return self.daemon

    def screenshot(self, png_path=None):
        return harness.screenshot(self.display, png_path)

    def close(self):
        if any(p.poll() is None for p in self.procs):
            try:
                self.command("-exit")
            except (subprocess.TimeoutExpired, OSError):
                pass
        for p in reversed(self.procs):
            harness.stop(p)
        self.procs = []
        # The daemon runs each hack in a process group of its own.
        for name in os.listdir(self.work):
            for pid in self.running(os.path.join(self.work, name)):
                try:
                    os.kill(pid, 9)
                except OSError:
                    pass
        if self.xvfb:
            harness.stop(self.xvfb)
            self.xvfb = None
        shutil.rmtree(self.work, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
