"""./run, as a new user starts it."""

import re
import shutil
import sqlite3
from types import SimpleNamespace
from xml.etree import ElementTree

import pytest

from rig import ROOT, wait_until
from rig.display import Display
from rig.processes import BUILD, PATIENCE
from rig.service import Service
from rig.web import PASSWORD, WebUser


@pytest.fixture
def host(rig):
    host = rig.host("desktop")
    host.env.update(ILUMERIO_BUILD=str(BUILD), TMPDIR=str(host.folder))
    host.display = Display(host)
    return host


def listeners(host):
    return host.run("ss", "-Hltun").stdout


def signed_in_clients(host):
    """Only these have a thread for SIP."""
    pids = set(re.findall(r"pid=(\d+)", host.run("ss", "-Hunap").stdout))
    return sum("Sip FIFO" in host.run("ps", "-Lo", "comm", "-p", pid, check=False).stdout for pid in pids)


def test_run_starts_the_service_and_quitting_stops_it(host):
    for _ in range(2):
        run = host.start(ROOT / "run")
        run.expect("^The service is ready .* this machine only")
        host.display.wait_for_window("^iLumerio")
        assert ":8443" in listeners(host)

        host.run(ROOT / "run", "-q")
        assert run.wait() == 0
        assert listeners(host) == ""


def test_a_second_machine_joins_with_a_copy_of_the_configuration(rig, host):
    host.start(ROOT / "run", "--listen", host.address).expect("^The service is ready .* the network")
    config = host.folder / "Documents/iLumerio/service.cfg"
    service = SimpleNamespace(address=host.address, web_port=Service.web_port,
                              config={"TrustedCertificate": ElementTree.parse(config).findtext("TrustedCertificate")})

    laptop = rig.host("laptop")
    (laptop.folder / "Documents/iLumerio").mkdir(parents=True)
    shutil.copy(config, laptop.folder / "Documents/iLumerio")
    WebUser(service, laptop, "bob")
    laptop.start(ROOT / "run", "-u", "bob", "-p", PASSWORD, env={"ILUMERIO_BUILD": str(BUILD), "QT_QPA_PLATFORM": "offscreen"})
    wait_until(lambda: signed_in_clients(laptop) == 1, "the sign-in", interval=0.2)
    assert ":8443" not in listeners(laptop)


def test_the_demo_opens_two_contacts_side_by_side_and_leaves_nothing(host):
    run = host.start(ROOT / "run", "--demo")
    run.expect("^To stop")
    wait_until(lambda: signed_in_clients(host) == 2, "both to sign in", interval=0.2)
    (left, _, width, _), (right, *_) = sorted(map(host.display.geometry, host.display.windows("^iLumerio")))
    assert left + width <= right
    with sqlite3.connect(next(host.folder.glob("ilumerio-demo-*/service/*.db"))) as database:
        assert database.execute("SELECT status FROM relations").fetchall() == [("Active",), ("Active",)]

    run.stop(PATIENCE)
    assert listeners(host) == ""
    assert not list(host.folder.glob("ilumerio-demo-*")) and not (host.folder / "Documents").exists()
