"""Test hosts: network namespaces on one bridge, the "internet" 10.99.0.0/16, or behind a NAT on it.

The test process itself is 10.99.0.1. Nothing here can reach the real network.
"""

import contextlib
import ctypes
import itertools
import os
import socket
import subprocess

from .processes import PATIENCE, SANITIZER_REPORT, Process, wait_until

CLONE_NEWNET = 0x40000000
_libc = ctypes.CDLL(None, use_errno=True)
_numbers = itertools.count(2)  # Never reused, since the kernel frees a namespace's links some time after its end.


def _join_namespace(descriptor):
    if _libc.setns(descriptor, CLONE_NEWNET) != 0:
        raise OSError(ctypes.get_errno(), "setns")


class Namespace:
    """The network set-up of wherever `run` runs its commands."""

    def ip(self, *commands):
        self.run("ip", "-batch", "-", input="\n".join(commands) + "\n")

    def nft(self, rules):
        self.run("nft", "-f", "-", input=rules + "\n")


class Host(Namespace):
    """A machine with the interface "eth0", its own home folder, and `env` for all its processes."""

    def __init__(self, rig, name, router=None):
        self.rig = rig
        self.name = name
        self._switch = router or rig
        self.folder = rig.folder / name
        self.folder.mkdir()
        hidden = ("XDG_", "PULSE_", "DBUS_", "DISPLAY", "WAYLAND_", "QT_")
        self.env = {key: value for key, value in os.environ.items()
                    if not key.startswith(hidden) and not key.lower().endswith("_proxy")}
        self.env.update(HOME=str(self.folder), LC_ALL="C.UTF-8")
        # A host has no session bus. Without an address, libdbus would fork a launcher for one on the display, and a
        # child forked from threads under the address sanitizer may hang before it runs, and its parent with it.
        self.env.update(DBUS_SESSION_BUS_ADDRESS=f"unix:path={self.folder}/no-session-bus")
        # Qt draws through the X server's shared memory, whose descriptors libxcb receives and Qt closes; under the
        # thread sanitizer the next file opened with the same number seems to race with the receipt.
        self.env.update(QT_XCB_NO_MITSHM="1")

        holder = rig.spawn(f"{name}-namespace", ["unshare", "--net", "--mount", "sh", "-c", "echo ready; exec cat"])
        holder.expect("ready")
        self._pid = holder.pid

        number = next(_numbers)
        network, self.gateway = (router.inner_network, router.inner_address) if router else ("10.99", "10.99.255.254")
        self.address = f"{network}.{number // 250}.{number % 250 + 1}"
        self.public_address = router.address if router else self.address
        self._port = f"port{number}"
        self._switch.ip(f"link add {self._port} type veth peer name eth0 netns {self._pid}",
                        f"link set {self._port} master lan up")
        self.ip("link set lo up", f"address add {self.address}/16 dev eth0")
        # A run of datagrams that a program hands over as one goes on a wire as datagrams of their own: cut here, on
        # the way out, so that every fault sees each one, as it would on a real link.
        self.run("ethtool", "-K", "eth0", "tx-udp-segmentation", "off")
        self.link_up()

    def command(self, *words):
        """The command line that runs `words` on this host."""
        enter = ["nsenter", f"--target={self._pid}", "--net", "--mount", f"--wd={self.folder}"]
        return enter + [str(word) for word in words]

    def run(self, *words, input=None, check=True, text=True, env=None, timeout=PATIENCE):
        """Runs a command to its end; returns the `subprocess.CompletedProcess`."""
        result = subprocess.run(self.command(*words), input=input, capture_output=True, text=text, timeout=timeout,
                                env=self.env | (env or {}))
        assert not check or result.returncode == 0, f"{words[0]} gave {result.returncode}: {result.stderr}"
        return result

    def start(self, *words, env=None):
        """Starts a `Process`, which is stopped at the end of the test."""
        name = f"{self.name}-{os.path.basename(words[0])}"
        return self.rig.spawn(name, self.command(*words), env=self.env | (env or {}))

    @contextlib.contextmanager
    def entered(self):
        """Sockets that this thread makes inside the block belong to this host."""
        with open("/proc/thread-self/ns/net") as home, open(f"/proc/{self._pid}/ns/net") as there:
            _join_namespace(there.fileno())
            try:
                yield
            finally:
                _join_namespace(home.fileno())

    def socket(self, kind=socket.SOCK_DGRAM, port=0):
        """A bound socket of this host, closed at the end of the test."""
        with self.entered():
            result = self.rig.cleanup.enter_context(socket.socket(socket.AF_INET, kind))
        result.bind((self.address, port))
        result.settimeout(PATIENCE)
        return result

    def wait_for_port(self, port, protocol="tcp"):
        wait_until(lambda: self.run("ss", "-Hln", f"--{protocol}", f"sport = {port}").stdout,
                   f"{protocol} port {port} of {self.name}")

    def replace_file(self, path, text):
        """Gives this host its own content for a system file, such as /etc/resolv.conf."""
        copy = self.folder / os.path.basename(path)
        copy.write_text(text)
        self.run("mount", "--bind", copy, path)

    def link_up(self):
        self.ip("link set eth0 up", f"route replace default via {self.gateway}")
        # The kernel may take a second to notice the carrier, but brings a link up to date when asked about it.
        wait_until(lambda: "state UP" in self.run("ip", "link", "show", "eth0").stdout
                   and "state UP" in self._switch.run("ip", "link", "show", self._port).stdout
                   and "state UP" in self._switch.run("ip", "link", "show", "lan").stdout, f"the link of {self.name}")

    def link_down(self):
        self.ip("link set eth0 down")

    def drop(self, match="", coming=True, going=True):
        """Loses the packets, coming or going, that an nftables expression matches: "udp dport 4000".

        They vanish on the wire's side of the interface or after it, so that the sender sees no error.
        """
        if coming:
            self.nft(f"table netdev faults {{ chain incoming {{ type filter hook ingress device eth0 priority 0; "
                     f"meta protocol ip {match} drop; }}; }}")
        if going:
            self._switch.nft(f"table bridge faults_{self._pid} {{ chain outgoing {{ type filter hook prerouting "
                             f"priority 0; iifname {self._port} meta protocol ip {match} drop; }}; }}")

    def lose(self, percent, coming=True, going=True):
        """Loses that share of the packets, coming and going as `drop` does."""
        self.drop(f"numgen random mod 100 < {percent}", coming, going)

    def heal(self):
        """Ends `drop` and `lose`."""
        self.nft("table netdev faults\ndelete table netdev faults")
        self._switch.nft(f"table bridge faults_{self._pid}\ndelete table bridge faults_{self._pid}")


class Nat(Host):
    """A home router. With `random_ports` each destination sees another port, which only a relay gets through."""

    def __init__(self, rig, name, random_ports):
        super().__init__(rig, name)
        self.inner_network = f"10.{100 + next(_numbers) % 150}"
        self.inner_address = f"{self.inner_network}.255.254"
        self.ip("link add lan type bridge", f"address add {self.inner_address}/16 dev lan", "link set lan up")
        self.run("sh", "-c", "echo 1 > /proc/sys/net/ipv4/ip_forward")
        # Unasked packets are dropped before they can leave a tracking entry that would take the port they aimed at.
        self.nft(f"""table ip nat {{
            chain incoming {{ type nat hook prerouting priority dstnat; }}
            chain outgoing {{ type nat hook postrouting priority srcnat;
                              oifname eth0 masquerade {"fully-random" if random_ports else ""}; }}
            chain unasked {{ type filter hook input priority 0; iifname eth0 ct state new drop; }}
        }}""")

    def forward(self, host, ports="1024-65535"):
        """Passes UDP that arrives on these ports to the same ports of `host`."""
        self.nft(f"add rule ip nat incoming iifname eth0 udp dport {ports} dnat to {host.address}")


class Rig(Namespace):
    """Owns the hosts and processes of one test, and fails it when one of them printed a sanitizer report."""

    address = "10.99.0.1"

    def __init__(self, folder):
        assert os.environ.get("ILUMERIO_ISOLATED"), "run this through tests/pytest or tests/rig/isolate"
        self.folder = folder
        self.cleanup = contextlib.ExitStack()
        self._processes = []

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.cleanup.close()
        for process in self._processes:
            assert not SANITIZER_REPORT.search(errors := process.errors()), f"{process.log.name}:\n{errors}"

    def host(self, name, behind=None):
        return Host(self, name, behind)

    def nat(self, name, random_ports=False):
        return Nat(self, name, random_ports)

    def next_display_number(self):
        # Xvfb's lock files are in /tmp, which tests that run side by side share; with -displayfd it takes none.
        return 100 + next(_numbers)

    def spawn(self, name, command, **options):
        process = Process(command, self.folder / f"{len(self._processes)}-{name}.log", **options)
        self._processes.append(process)
        self.cleanup.callback(process.stop)
        return process

    def run(self, *words, input=None):
        return subprocess.run(words, input=input, stdout=subprocess.PIPE, text=True, check=True)

    def logs(self):
        """The last output of each process, for the report of a failed test."""
        sections = []
        for process in self._processes:
            tail = process.lines[-25:] + process.errors().splitlines()[-25:]
            if tail and not process.log.stem.endswith("-namespace"):
                sections.append("\n  ".join([process.log.stem] + [line[:300] for line in tail]))
        return "\n".join(sections)
