"""A dnsmasq name server that knows only the records it is given."""


class Dnsmasq:
    """`records` are dnsmasq's options without their dashes: "host-record=a.test,10.0.0.1"."""

    def __init__(self, host, *records):
        self.address = host.address
        self.process = host.start("/usr/sbin/dnsmasq", "--no-daemon", "--conf-file=/dev/null", "--no-resolv",
                                  "--no-hosts", "--local=/#/", *(f"--{record}" for record in records))
        host.wait_for_port(53, "udp")

    def serve(self, host):
        """Makes it the name server of `host`."""
        host.replace_file("/etc/resolv.conf", f"nameserver {self.address}\n")
