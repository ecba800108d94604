"""Our own service, and the bytes that its relay speaks, made here by another Blowfish than ours."""

import shutil
import socket
import struct
import warnings
from xml.etree import ElementTree

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

from .processes import program

RELAY_PORT = 4000


def blowfish(key):
    """CBC from a zero chain. Every call of `encryptor()` or `decryptor()` starts anew."""
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        return Cipher(algorithms.Blowfish(key.encode()), modes.CBC(bytes(8)))


class Service:
    """ilumerio-service on a host. Without `listen` it serves only that host. `options` go on its command line."""

    tunnel_port = 4001
    web_port = 8443
    media_port = 8444

    def __init__(self, host, *options, listen=True):
        self.host = host
        self.address = host.address
        self.relay = (self.address, RELAY_PORT)
        self.data = host.folder / "service"
        self.config_file = self.data / "service.cfg"
        self._options = [*(("--listen", self.address) if listen else ()), *options]
        self.start()

    def start(self):
        """Also after `stop`, with the same data folder."""
        self.process = self.host.start(program("ilumerio-service"), "--data", self.data, *self._options)
        self.process.expect("^ready")
        self.config = {field.tag: field.text or "" for field in ElementTree.parse(self.config_file).getroot()}
        self.url, self.sip_domain = self.config["Url"], self.config["SipDomain"]
        self.relay_key, self.media_key = self.config["RelayKey"], self.config["MediaKey"]

    def stop(self):
        assert self.process.stop() == 0, self.process.errors()

    def enrol(self, host):
        """Puts service.cfg where a client on `host` looks for it."""
        folder = host.folder / "Documents" / "iLumerio"
        folder.mkdir(parents=True, exist_ok=True)
        shutil.copy(self.config_file, folder)

    def relay_header(self, destination, reserved=0):
        """What goes in front of a datagram for the (address, port) `destination`."""
        plain = struct.pack("!4sI4sIQ", socket.inet_aton(self.address), RELAY_PORT,
                            socket.inet_aton(destination[0]), destination[1], reserved)
        return blowfish(self.relay_key).encryptor().update(plain)

    def reflect(self, udp):
        """The (address, port) under which the service sees the socket."""
        udp.sendto(2 * self.relay_header(("255.255.255.255", 1)), self.relay)
        address, port, rest = struct.unpack("!4sI16s", blowfish(self.relay_key).decryptor().update(udp.recv(100)))
        assert rest == bytes(16)
        return socket.inet_ntoa(address), port
