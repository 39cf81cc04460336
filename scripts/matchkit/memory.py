"""The memory of running engine processes, read from /proc."""

import os
import threading
import time


class MemorySampler(threading.Thread):
    """Samples VmHWM (peak resident size) and VmRSS of every running
    process whose executable is the engine."""

    # Growth is measured from this many seconds after a process is first
    # seen: by then its hash table is allocated and cleared, and a game is
    # under way.
    SETTLED = 30.0

    def __init__(self, exe, interval=1.0):
        super().__init__(daemon=True)
        self.exe = os.path.realpath(exe)
        self.interval = interval
        self.stop = threading.Event()
        self.seen_at = {}
        self.settled_rss = {}
        self.last_rss = {}
        self.hwm = {}
        self.batch = {}  # pid -> name of its working directory (the batch)

    def run(self):
        while not self.stop.is_set():
            self.sample()
            self.stop.wait(self.interval)

    def sample(self):
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                if os.path.realpath("/proc/%s/exe" % pid) != self.exe:
                    continue
                with open("/proc/%s/status" % pid) as f:
                    status = f.read()
                cwd = os.readlink("/proc/%s/cwd" % pid)
            except OSError:
                continue
            fields = {}
            for line in status.splitlines():
                key, _, value = line.partition(":")
                if key in ("VmHWM", "VmRSS"):
                    fields[key] = int(value.split()[0])
            if "VmRSS" not in fields:
                continue
            now = time.monotonic()
            self.batch.setdefault(pid, os.path.basename(cwd))
            self.seen_at.setdefault(pid, now)
            if now - self.seen_at[pid] >= self.SETTLED:
                self.settled_rss.setdefault(pid, fields["VmRSS"])
            self.last_rss[pid] = fields["VmRSS"]
            self.hwm[pid] = max(self.hwm.get(pid, 0), fields.get("VmHWM", 0))

    def report(self):
        """One line per engine process (named after its batch), then the
        peak and the largest growth over all of them."""
        if not self.hwm:
            return "no engine process was sampled"
        lines = []
        growth = {}
        for pid in sorted(self.hwm, key=lambda p: self.batch[p]):
            line = "  %-22s peak resident %.1f MB" % (
                self.batch[pid], self.hwm[pid] / 1024.0)
            if pid in self.settled_rss:
                growth[pid] = self.last_rss[pid] - self.settled_rss[pid]
                line += ", growth after the first %.0f s: %d kB" % (
                    self.SETTLED, growth[pid])
            lines.append(line)
        text = "%d engine process(es); peak resident memory %.1f MB (VmHWM)" \
            % (len(self.hwm), max(self.hwm.values()) / 1024.0)
        if growth:
            text += "; largest growth of one process after its first " \
                    "%.0f s: %d kB" % (self.SETTLED, max(growth.values()))
        return "\n".join(lines + [text])
