"""The sound layer against a real PulseAudio."""

import os
import signal
import time

import numpy as np
import pytest

from rig import program, wait_until
from rig.sound import SoundServer, likeness, speech

PROBE = "sound-probe"
HOLD_UPS = 10


@pytest.fixture
def server(rig):
    return SoundServer(rig.host("a"))


SCHED_RR = 2


def scheduled(pid, name):
    """Each thread of `pid` called `name`, by thread id: its policy, its niceness and its processor time so far."""
    threads = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            stat = open(f"/proc/{pid}/task/{task}/stat").read()
        except (FileNotFoundError, ProcessLookupError):
            continue  # Ended meanwhile.
        if stat[stat.index("(") + 1:stat.rindex(")")] == name:
            fields = stat[stat.rindex(")") + 2:].split()  # From the state on, the third field of proc(5).
            seconds = (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
            threads[task] = (int(fields[38]), int(fields[16]), seconds)
    return threads


def processor_seconds(pid, name):
    """The processor time so far of each thread of `pid` called `name`, by thread id."""
    return {task: seconds for task, (_, _, seconds) in scheduled(pid, name).items()}


def busiest_share(pid, name, seconds=1.0):
    """The largest share of a processor that a thread so called took over `seconds`; None when none lived throughout."""
    before, start = processor_seconds(pid, name), time.monotonic()
    time.sleep(seconds)
    after, wall = processor_seconds(pid, name), time.monotonic() - start
    shares = [(after[task] - before[task]) / wall for task in before.keys() & after.keys()]
    return max(shares) if shares else None


def test_devices_are_listed_by_name_with_the_default_first(server):
    server.pactl("load-module", "module-null-sink", "sink_name=twin", "sink_properties=device.description=Speaker")
    server.pactl("set-default-sink", "room")
    server.pactl("set-source-volume", "microphone", "26000")
    lines = server.host.run(program(PROBE), "list").stdout.splitlines()
    assert [line.rsplit(" ", 1)[0] for line in lines] == ["in Microphone", "out Room", "out Speaker", "out Speaker (2)"]
    # The volume that the gain keeper starts from and puts back.
    assert lines[0] == "in Microphone 26000"


def test_mixer_sets_the_named_device_only(server):
    for level, expected in [(300, "1 65280 0"), (0, "1 0 1"), (200, "1 51200 0")]:
        assert server.host.run(program(PROBE), "mixer", "Room", str(level)).stdout.strip() == expected
    assert "51200" in server.pactl("get-sink-volume", "room")
    assert "65536" in server.pactl("get-sink-volume", "speaker")


def test_two_queued_outputs_play_at_once_each_on_its_device(server):
    first, second = speech("The quick brown fox jumps over it"), speech("Seven wizards pack my box today")
    stereo = np.interp(np.arange(0, len(first), 8000 / 44100), np.arange(len(first)), first).astype(np.int16).repeat(2)
    stereo.tofile(stereo_path := server.new_file())
    (second // 256 + 128).astype(np.uint8).tofile(bytes_path := server.new_file())
    speaker, room = server.listen(), server.listen("room.monitor")
    players = {stereo.nbytes: server.host.start(program(PROBE), "play", "", "44100", "2", "16", stereo_path),
               len(second): server.host.start(program(PROBE), "play", "Room", "8000", "1", "8", bytes_path)}
    for player in players.values():
        player.expect("paused")
    for player in players.values():
        player.send("")
    for size, player in players.items():
        player.expect("played 0")
        player.expect(f"drained {size}$")
    wait_until(lambda: likeness(speaker.samples(), first) > 0.8 and likeness(room.samples(), second) > 0.8, "both")
    assert likeness(speaker.samples(), second) < 0.5


def test_a_player_takes_the_first_device_whose_name_begins_with_its_own(server):
    for name in "one", "two":
        server.pactl("load-module", "module-null-sink", "norewinds=1", f"sink_name={name}",
                     f"sink_properties=\"device.description='Desk {name}'\"")
    spoken = speech("Only the first desk hears this")
    spoken.tofile(path := server.new_file())
    one, two = server.listen("one.monitor"), server.listen("two.monitor")
    player = server.host.start(program(PROBE), "play", "Desk", "8000", "1", "16", path)
    player.expect("paused")
    player.send("")
    player.expect(f"drained {spoken.nbytes}$")
    wait_until(lambda: likeness(one.samples(), spoken) > 0.8, "the first desk")
    assert likeness(two.samples(), spoken) < 0.5


def test_capture_only_stream_records_the_microphone(server):
    spoken, path = speech("Recording a short message"), server.new_file()
    server.host.start(program(PROBE), "record", "Micro", path).expect("opened 0")
    server.say(spoken, repeat=30)
    wait_until(lambda: likeness(np.fromfile(path, np.int16)[::2], spoken) > 0.8, "speech in the file", interval=0.3)


def test_a_microphone_that_goes_between_the_listing_and_the_open_gives_way_to_the_default_one(server):
    module = server.pactl("load-module", "module-remap-source", "master=room.monitor", "source_name=headset",
                          "source_properties=device.description=Headset").strip()
    spoken, path = speech("The headset was unplugged"), server.new_file()
    recorder = server.host.start(program(PROBE), "record", "Headset", path, "listed")
    recorder.expect("listed")
    server.pactl("unload-module", module)
    recorder.send("")
    recorder.expect("opened 0")
    recorder.expect("recording Microphone$")
    server.say(spoken, repeat=30)
    wait_until(lambda: likeness(np.fromfile(path, np.int16)[::2], spoken) > 0.8, "speech in the file", interval=0.3)


def test_streams_end_when_the_server_goes_and_none_opens_without_it(server):
    loop = server.host.start(program(PROBE), "loop")
    np.zeros(8000 * 120, np.int16).tofile(path := server.new_file())
    player = server.host.start(program(PROBE), "play", "", "8000", "1", "16", path)
    player.send("")
    player.expect("played")
    spoken = speech("Round and round the loop it goes")
    server.say(spoken, repeat=30)
    server.wait_to_hear(spoken)

    server.stop()
    player.expect("failed")
    # Its owner is told, once restarting it has failed.
    wait_until(lambda: loop.send("") or loop.expect(r"running (\d.*)")[1] == "0 ended", "the end of the stream")
    loop.close_input()
    assert (loop.wait(), player.wait()) == (0, 0)
    server.host.start(program(PROBE), "loop").expect("opened 220200")


@pytest.mark.parametrize("fault", ["dies", "freezes"])
def test_a_start_that_the_server_does_not_live_to_see_fails_instead_of_hanging(server, fault):
    loop = server.host.start(program(PROBE), "loop", "wait")
    loop.expect("opened 0")
    if fault == "dies":
        server.stop()
    else:
        server.signal(signal.SIGSTOP)
    loop.send("")
    loop.expect(r"started 2680\d\d")
    if fault == "freezes":
        server.signal(signal.SIGCONT)
    assert loop.wait() == 1


def test_a_duplex_stream_held_up_goes_back_to_blocking_between_its_periods(server):
    # Held up, a duplex stream's capture falls behind its playback for good, and with the capture's buffer full the
    # wait for the playback's room no longer blocks: its thread took a whole processor for the rest of the stream.
    loop = server.host.start(program(PROBE), "loop")
    loop.expect("started 0")
    time.sleep(0.5)
    loop.signal(signal.SIGSTOP)
    time.sleep(0.25)
    loop.signal(signal.SIGCONT)
    wait_until(lambda: (share := busiest_share(loop.pid, "Sound")) is not None and share < 0.1,
               "the stream's thread to block between its periods")
    spoken = speech("Round and round the loop it goes")
    server.say(spoken, repeat=30)
    server.wait_to_hear(spoken)
    loop.send("")
    loop.expect("running 1$")


class ThreadWatch:
    """Samples the "Sound" threads of a process. Keeps, for each thread, how long it was seen to spin while it ran
    real-time throughout."""

    def __init__(self, pid):
        self.pid, self.spun_realtime, self._last = pid, {}, ({}, time.monotonic())

    def sample(self):
        """Each thread seen in this sample and the one before, by thread id: whether it runs real-time now, its
        niceness, and the share of a processor it took since the sample before."""
        now, at = scheduled(self.pid, "Sound"), time.monotonic()
        last, last_at = self._last
        self._last = now, at
        seen = {}
        for task in now.keys() & last.keys():
            (policy, niceness, seconds), (policy_before, _, seconds_before) = now[task], last[task]
            seen[task] = policy == SCHED_RR, niceness, (seconds - seconds_before) / (at - last_at)
            if policy == policy_before == SCHED_RR and seen[task][2] > 0.5:
                self.spun_realtime[task] = self.spun_realtime.get(task, 0) + at - last_at
        return seen

    def blocking_realtime(self):
        """A thread that ran real-time and blocked between its periods over a quarter of a second, if any."""
        time.sleep(0.25)
        return next((task for task, (realtime, _, share) in self.sample().items() if realtime and share < 0.1), None)

    def spinning_realtime(self, task, seconds):
        """Whether `task` is seen to spin real-time within `seconds`."""
        self.sample()
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            time.sleep(0.05)
            realtime, _, share = self.sample().get(task, (False, 0, 0))
            if realtime and share > 0.5:
                return True
        return False

    def out_of_realtime(self, seconds):
        """A thread that leaves real time within `seconds`, if any."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            time.sleep(0.1)
            if out := next((task for task, (realtime, _, _) in self.sample().items() if not realtime), None):
                return out
        return None

    def stays_out(self, task, niceness, seconds=1.0):
        """Whether `task` stays out of real time throughout `seconds`, at `niceness`. False once it has ended, or come
        back to real time, as a thread does after a window without a spin."""
        for _ in range(round(seconds / 0.25)):
            time.sleep(0.25)
            realtime, nice, _ = self.sample().get(task, (True, niceness, 0))
            if realtime:
                return False
            assert nice == niceness, f"a thread out of real time at niceness {nice}"
        return True


def test_a_spin_that_may_not_be_mended_yet_takes_the_stream_thread_out_of_real_time(server):
    # Held up, the stream is opened anew once its spin has lasted, a few times in a row, each new thread real-time.
    # Held up once more within the spacing of those reopens, the thread that spins leaves real time until it may be
    # opened anew, and no thread spins real-time for longer than the four windows of 25 periods that a reopen waits for
    # (two seconds), and the window that the spin began in, give or take a sample.
    loop = server.host.start(program(PROBE), "loop")
    loop.expect("started 0")
    watch = ThreadWatch(loop.pid)
    niceness = -15 if os.geteuid() == 0 else 0
    held = set()
    # One thread is seen to stay out, at the niceness of a time-critical thread. Out of real time beside busy
    # processors a thread falls behind the device now and then: its spin may end by itself, and it comes back to real
    # time a window later, or PortAudio ends the stream, which the watch starts again on a new thread. Either way the
    # stream is held up again, until a thread stays out.
    for _ in range(8):
        held.add(wait_until(watch.blocking_realtime, "a real-time stream thread that blocks", interval=0))
        loop.signal(signal.SIGSTOP)
        time.sleep(0.25)
        loop.signal(signal.SIGCONT)
        if (out := watch.out_of_realtime(3)) and watch.stays_out(out, niceness):
            break
    else:
        raise AssertionError("no stream thread left real time and stayed out")
    # The reopens are rationed to one in 30 s; the new stream's thread is real-time and blocks.
    wait_until(lambda: (task := watch.blocking_realtime()) not in held and task, "a stream opened anew", timeout=60,
               interval=0)
    assert all(seconds < 3 for seconds in watch.spun_realtime.values()), watch.spun_realtime


def test_a_duplex_stream_is_opened_anew_only_once_its_thread_has_kept_spinning(server):
    # Each hold-up of the sound server of some 50 ms leaves the stream's thread spinning now and then: mostly for a
    # moment, which ends by itself, at times for good. A stream opened anew for a moment's spin gains nothing, and the
    # gap places its sound anew; so each stream opened anew must come after a spin that lasted a second or more. As the
    # server comes back PortAudio also ends the stream now and then, and the watch starts it again within some 50 ms:
    # what the first quarter of a second brings is that.
    loop = server.host.start(program(PROBE), "loop")
    loop.expect("started 0")
    wait_until(lambda: (share := busiest_share(loop.pid, "Sound")) is not None and share < 0.02,
               "the stream's thread to block between its periods")

    def streams():
        loop.send("streams")
        return int(loop.expect(r"streams (\d+)")[1])

    seen = ""  # Of half seconds: '.' blocking, 's' spinning; 'R' a stream opened anew, 'r' one started again.
    opened = streams()
    spin = spun = 0  # In half seconds: the spin under way, and the longest since the stream last changed.
    for _ in range(HOLD_UPS):
        server.signal(signal.SIGSTOP)
        time.sleep(0.05)
        server.signal(signal.SIGCONT)
        time.sleep(0.25)
        if (now := streams()) > opened:
            seen += "r" * (now - opened)
            opened, spin, spun = now, 0, 0
        for _ in range(5):
            share = busiest_share(loop.pid, "Sound", 0.5)
            spins = share is not None and share > 0.02
            seen += "s" if spins else "."
            spin = spin + 1 if spins else 0
            spun = max(spun, spin)
            if (now := streams()) > opened:
                seen += "R" * (now - opened)
                assert spun >= 2, f"a stream opened anew after a spin of {spun} half seconds: {seen}"
                opened, spin, spun = now, 0, 0
        seen += "|"
    spoken = speech("Round and round the loop it goes")
    server.say(spoken, repeat=30)
    server.wait_to_hear(spoken)


def test_a_stream_thread_that_spins_without_periods_on_a_frozen_server_leaves_real_time(server):
    # A stream held up has its capture behind; should the server freeze then, the thread spins with no period to
    # check it, until its watch takes it out of real time.
    loop = server.host.start(program(PROBE), "loop")
    loop.expect("started 0")
    watch = ThreadWatch(loop.pid)
    # A hold-up leaves the capture behind now and then only: held up until the thread is seen to spin, well within
    # its first window.
    for _ in range(8):
        held = wait_until(watch.blocking_realtime, "a real-time stream thread that blocks", interval=0)
        loop.signal(signal.SIGSTOP)
        time.sleep(0.25)
        loop.signal(signal.SIGCONT)
        if watch.spinning_realtime(held, 0.15):
            break
    else:
        raise AssertionError("no stream thread spun once held up")
    server.signal(signal.SIGSTOP)
    assert watch.out_of_realtime(3) == held
    time.sleep(0.25)
    assert watch.sample()[held][:2] == (False, -15 if os.geteuid() == 0 else 0)
    server.signal(signal.SIGCONT)
    assert watch.spun_realtime.get(held, 0) < 1.5, watch.spun_realtime
    wait_until(lambda: (task := watch.blocking_realtime()) and task, "a real-time stream thread that blocks again")
    loop.send("")
    loop.expect("running 1$")


def test_the_watches_that_restart_and_stop_a_stream_run_real_time_as_its_thread_does(server):
    # Each of the stop's calls wakes the watch on every answer of the server, and an ordinary thread woken beside busy
    # processors waits milliseconds for one each time: ending a call beside busy loops took 15-30 ms so.
    loop = server.host.start(program(PROBE), "loop")
    loop.expect("started 0")
    wait_until(lambda: (threads := scheduled(loop.pid, "Sound watch")) and
               all(policy == SCHED_RR for policy, _, _ in threads.values()), "real-time watches")
    wait_until(lambda: (threads := scheduled(loop.pid, "Sound")) and
               all(policy == SCHED_RR for policy, _, _ in threads.values()), "real-time stream threads")
    loop.send("")
    loop.expect("running 1$")


def test_a_stream_on_a_frozen_server_stops_all_the_same(server):
    loop = server.host.start(program(PROBE), "loop")
    loop.expect("started 0")
    server.signal(signal.SIGSTOP)
    loop.close_input()
    assert loop.wait() == 0
    server.signal(signal.SIGCONT)


def test_a_stream_given_up_on_a_frozen_server_is_not_started_again(server):
    loop = server.host.start(program(PROBE), "loop")
    loop.expect("started 0")
    server.signal(signal.SIGSTOP)
    loop.send("stop")
    loop.expect("running 0")
    loop.send("start")
    loop.expect(r"started 2680\d\d")
    loop.expect("running 0")
    server.signal(signal.SIGCONT)
    loop.close_input()
    assert loop.wait() == 0


def test_streams_opened_and_closed_while_the_server_restarts_neither_end_the_program_nor_stay_silent(server):
    churn = server.host.start(program(PROBE), "churn")
    churn.expect("churning")

    def opened():
        churn.send("")
        return int(churn.expect(r"opened (\d+)")[1])

    for restart in range(15):
        time.sleep(0.05 + restart % 4 * 0.05)
        server.stop()
        server.start()
        assert churn.running()
    # A call that hung when its server went keeps no other from the next server.
    since = opened()
    wait_until(lambda: opened() > since + 4, "streams opening again")
    churn.close_input()
    assert churn.wait() == 0
