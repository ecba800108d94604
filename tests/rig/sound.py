"""A private sound server for a host, and ways to recognise what was heard through it."""

import subprocess

import numpy as np

from .processes import wait_until

RATE = 8000


def speech(text, voice="en"):
    """Spoken text as 16-bit samples at `RATE`: what a call carries, which the bench and the tests play."""
    wav = subprocess.run(["espeak-ng", "-v", voice, "--stdout", text], capture_output=True, check=True).stdout
    return decode("-", input=wav)


def make_mp3(host, name, samples, repeat=1):
    host.run("ffmpeg", "-v", "error", "-f", "s16le", "-ar", RATE, "-i", "-", "-ar", 44100, name,
             input=samples.tobytes() * repeat, text=False)
    return host.folder / name


def decode(path, rate=RATE, input=None):
    """Any sound file as mono 16-bit samples."""
    command = ["ffmpeg", "-v", "error", "-i", str(path), "-ac", "1", "-ar", str(rate), "-f", "s16le", "-"]
    return np.frombuffer(subprocess.run(command, input=input, capture_output=True, check=True).stdout, np.int16)


def correlation(recording, wanted):
    """The best normalised correlation, 0 to 1, of `wanted` with any stretch of `recording`."""
    recording, wanted = recording.astype(float), wanted.astype(float)
    if len(recording) < len(wanted):
        return 0.0
    size = 1 << len(recording).bit_length()
    products = np.fft.irfft(np.fft.rfft(recording, size) * np.fft.rfft(wanted, size).conj(), size)
    energy = np.concatenate([[0], np.cumsum(recording**2)])
    energy = energy[len(wanted):] - energy[:-len(wanted)] + len(wanted) * 100  # The floor keeps silence from matching.
    return float(np.max(np.abs(products[:len(energy)]) / np.sqrt(energy * np.sum(wanted**2) + 1)))


def likeness(recording, spoken, piece=RATE * 2 // 5):
    """How much of `spoken` is in `recording`, 0 to 1. Judged in pieces, so that a dropout does not spoil the rest."""
    pieces = [spoken[start:start + piece] for start in range(0, len(spoken) - piece + 1, piece)]
    return float(np.median([correlation(recording, part) for part in pieces if level(part) > level(spoken) / 2]))


def add_meter(server):
    """One stereo sink keeps both ends on one clock: its left channel is the mouth, and its right one the ear."""
    server.pactl("load-module", "module-null-sink", "norewinds=1", "rate=48000", "sink_name=meter")
    mono = ["channels=1", "channel_map=mono", "remix=no"]
    server.pactl("load-module", "module-remap-source", "master=meter.monitor", "master_channel_map=front-left",
                 "source_name=mouth", "source_properties=device.description=Mouth", *mono)
    server.pactl("load-module", "module-remap-sink", "master=meter", "master_channel_map=front-right", "sink_name=ear",
                 "sink_properties=device.description=Ear", *mono)


MOUTH_IN_EAR = 0.3  # The likeness of the ear to the mouth, 0 to 1: speech through the call path keeps well above it.


def delay_ms(server, spoken):
    """From the mouth to the ear of `add_meter`, the median over five parts of six sentences played one after the other.

    Each part must find the mouth's sound again in the ear, clearly, at one delay under a second: silence or noise
    on the ear fails the measurement rather than giving a figure.
    """
    left_only = np.stack([np.tile(spoken, 6), np.zeros(6 * len(spoken), np.int16)], axis=1)
    left_only.tofile(said := server.new_file())
    stereo = f"--format=s16le --channels=2 --rate={RATE} --latency-msec=100"
    recorder = server.host.start("sh", "-c", f"exec parec --device=meter.monitor {stereo} > {said}.heard")
    server.host.run("pacat", "--device=meter", *stereo.split(), said)
    recorder.stop()
    heard = np.fromfile(f"{said}.heard", np.int16)
    delays, strengths = [], []
    for part in np.array_split(heard[:len(heard) // 2 * 2].reshape(-1, 2).astype(float), 5):
        mouth, ear = np.fft.rfft(part, 2 * len(part), axis=0).T
        products = np.abs(np.fft.irfft(ear * mouth.conj())[:RATE])
        delays.append(np.argmax(products))
        strengths.append(products.max() / (np.sqrt(np.sum(part[:, 0]**2) * np.sum(part[:, 1]**2)) + 1))
    assert min(strengths) > MOUTH_IN_EAR, f"the ear did not hear the mouth clearly: likeness {min(strengths):.2f}"
    return np.median(delays) * 1000 / RATE


def level(samples):
    """Root mean square."""
    return float(np.sqrt(np.mean(samples.astype(float)**2))) if len(samples) else 0.0


def pcmu(datagram):
    """The samples of a plain RTP datagram of G.711 u-law."""
    code = ~np.frombuffer(datagram[12:], np.uint8).astype(int) & 0xFF
    magnitude = (((code & 0x0F) << 3) + 0x84 << (code >> 4 & 7)) - 0x84
    return np.where(code & 0x80, -magnitude, magnitude)


class Recording:
    """What a source has carried since this object was made."""

    def __init__(self, server, source, rate):
        self._path = server.new_file()
        self._process = server.host.start("sh", "-c", f"exec parec --device={source} --format=s16le --channels=1 "
                                                      f"--rate={rate} --latency-msec=20 > {self._path}")
        wait_until(lambda: self._path.exists() and self._path.stat().st_size, f"sound from {source}")

    def samples(self):
        data = self._path.read_bytes()
        return np.frombuffer(data[:len(data) // 2 * 2], np.int16)

    def stop(self):
        self._process.stop()
        return self.samples()


class SoundServer:
    """PulseAudio with the default sink "speaker" and the default source "microphone", for the host's later processes."""

    def __init__(self, host):
        self.host = host
        self._files = 0
        folder = host.folder / "pulse"
        folder.mkdir(exist_ok=True)
        self.lend(host)
        # Without norewinds a null sink renders two seconds ahead, and the callbacks of a new stream stall that long.
        null_sink = "load-module module-null-sink norewinds=1 rate=48000"
        (folder / "startup.pa").write_text(f"""
            {null_sink} sink_name=speaker sink_properties=device.description=Speaker
            {null_sink} sink_name=room sink_properties=device.description=Room
            load-module module-remap-source master=room.monitor source_name=microphone \
                source_properties=device.description=Microphone
            set-default-sink speaker
            set-default-source microphone
            load-module module-native-protocol-unix auth-anonymous=1 socket={folder}/socket
        """)
        self.start()

    def lend(self, host):
        """Gives `host`'s later processes this server too, so that what they play and record shares one clock."""
        folder = self.host.folder / "pulse"
        host.env.update(PULSE_SERVER=f"unix:{folder}/socket", PULSE_RUNTIME_PATH=str(folder))
        (host.folder / ".asoundrc").write_text("pcm.!default { type pulse }\nctl.!default { type pulse }\n")

    def start(self):
        """Only needed after `stop`."""
        # The server runs real-time, as users' servers do. What departs from stock is the rig's own: its own script and
        # socket instead of the user's (-n, -F), in the foreground for the rig to stop it, no pid file to share between
        # hosts, no idle exit between tests, and a log of errors alone. Shared memory stays off since tests stop and
        # freeze servers under running streams: a server that went away with shared memory on left the client library
        # deadlocked now and then, its thread freeing the shared blocks waiting for one that the stream's callback held
        # while the callback waited for that thread's lock, so that the stream never ended.
        self._process = self.host.start("pulseaudio", "-n", "-F", self.host.folder / "pulse/startup.pa", "--daemonize=no",
                                        "--exit-idle-time=-1", "--use-pid-file=no", "--disable-shm", "--log-level=error")
        wait_until(lambda: self.host.run("pactl", "info", check=False).returncode == 0, "the sound server")

    def stop(self):
        self._process.stop()

    def signal(self, number):
        """SIGSTOP freezes the server with its connections open, as an overloaded one would be."""
        self._process.signal(number)

    def pactl(self, *words):
        return self.host.run("pactl", *words).stdout

    def new_file(self):
        self._files += 1
        return self.host.folder / f"pulse/sound{self._files}.raw"

    def say(self, samples, repeat=1, rate=RATE):
        """Starts playing into the microphone; returns the `Process`."""
        path = self.new_file()
        np.tile(samples, repeat).astype(np.int16).tofile(path)
        return self.host.start("pacat", "--device=room", "--format=s16le", "--channels=1", f"--rate={rate}",
                               "--latency-msec=100", path)

    def listen(self, source="speaker.monitor", rate=RATE):
        """Starts a `Recording` of the speaker."""
        return Recording(self, source, rate)

    def wait_to_hear(self, spoken, threshold=0.6):
        """Waits until the speaker has played `spoken`, which the other side should keep repeating."""
        recording = self.listen()
        wait_until(lambda: likeness(recording.samples()[-3 * len(spoken):], spoken) > threshold,
                   f"speech on the speaker of {self.host.name}", interval=0.3)
        recording.stop()

    def wait_for_silence(self):
        """Waits until the speaker has been quiet for a second."""
        recording = self.listen()
        wait_until(lambda: len(samples := recording.samples()) >= RATE and level(samples[-RATE:]) < 2,
                   f"silence on the speaker of {self.host.name}", interval=0.2)
        recording.stop()
