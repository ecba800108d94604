"""The dial-out account over TCP to Debian's stock kamailio, which restarts under it."""

import pytest

from rig import wait_until
from rig.engines import Engine
from rig.kamailio import StockKamailio
from rig.service import Service

USER, PASSWORD = "5551", "open sesame"


@pytest.mark.parametrize("digest", [False, True], ids=["plain", "digest"])
def test_a_broken_stream_is_told_and_registered_again(rig, digest):
    provider = StockKamailio(rig.host("provider"), {USER: PASSWORD} if digest else None)
    ann = Engine(rig.host("ann"), Service(rig.host("service")))
    ann.send("PSTN", Username=USER, Password=PASSWORD, Domain=provider.domain, ProxyAddress=provider.address,
             Transport="TCP")
    ann.sign_in()
    wait_until(lambda: USER in provider.registered(), "the binding")

    # The restart closes the stream: that is told at once, and the client connects and registers again by itself.
    provider.restart()
    ann.expect("sign-in", 2, 1111)
    ann.expect("sign-in", 2, 200)
    wait_until(lambda: USER in provider.registered(), "the new binding")
