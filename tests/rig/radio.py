"""An internet-radio station that speaks ICY."""

import itertools
import socket
import threading


class Station:
    """Sends `mp3` over and over to every listener, with a title in the first metadata block. The path "/moved"
    redirects to the stream, and "/stalled" sends the headers and then nothing."""

    INTERVAL = 3000

    def __init__(self, host, mp3, title="A song"):
        self._mp3, self._title = mp3, title
        self.connections = 0  # Of listeners, counted as they come.
        self._server = host.socket(socket.SOCK_STREAM)
        self._server.listen()
        self.url = "http://%s:%d/" % self._server.getsockname()
        threading.Thread(target=self._accept, daemon=True).start()

    def playlist(self, path=""):
        return f"[playlist]\r\nNumberOfEntries=2\r\nFile1={self.url}{path}"

    def _accept(self):
        try:
            while True:
                threading.Thread(target=self._serve, args=(self._server.accept()[0],), daemon=True).start()
        except OSError:
            pass

    def _serve(self, connection):
        self.connections += 1
        with connection:
            try:
                request = connection.recv(4096)
                if b"/moved " in request:
                    connection.sendall(f'HTTP/1.0 302 Found\r\n\r\nRedirect: <a href="{self.url}">here</a>'.encode())
                    return
                connection.sendall(f"ICY 200 OK\r\nicy-name:Rig FM\r\nicy-metaint:{self.INTERVAL}\r\n\r\n".encode())
                if b"/stalled " in request:
                    connection.recv(1)
                    return
                audio = itertools.cycle(self._mp3)
                metadata = b"\x04" + f"StreamTitle='{self._title}';".encode().ljust(64, b"\0")
                while True:
                    connection.sendall(bytes(itertools.islice(audio, self.INTERVAL)) + metadata)
                    metadata = b"\0"
            except OSError:
                pass
