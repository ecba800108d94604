"""A user of the service's web service, as the screens are."""

import http.client
import json
import ssl

PASSWORD = "correct horse"


class Refused(Exception):
    def __init__(self, status, sentence):
        super().__init__(f"{status}: {sentence}")
        self.status = status


class WebUser:
    """Calls from `host`. Unless told otherwise it creates its account first."""

    def __init__(self, service, host, login, create=True):
        self.service, self.host, self.login = service, host, login
        self.token = ""
        self._tls = ssl.create_default_context(cadata=service.config["TrustedCertificate"])
        if create:
            self.call("createAccount", login=login, password=PASSWORD, displayName=login.title())

    def post(self, target, body, content_type="application/json"):
        """Returns the reply's body, or raises `Refused`."""
        connection = http.client.HTTPSConnection(self.service.address, self.service.web_port, context=self._tls, timeout=45)
        with self.host.entered():
            connection.connect()
        connection.request("POST", target, body, {"Authorization": f"Bearer {self.token}", "Content-Type": content_type})
        reply = connection.getresponse()
        data = reply.read()
        connection.close()
        if reply.status != 200:
            raise Refused(reply.status, json.loads(data)["error"])
        return data

    def call(self, method, **values):
        return json.loads(self.post("/" + method, json.dumps(values)))

    def sign_in(self, **address):
        """Starts a session, which replaces any other of this user."""
        address = {"ip": self.host.address, "port": "1", "natIp": self.host.public_address, "natPort": "1",
                   "natType": "0"} | address
        self.session = self.call("signIn", login=self.login, password=PASSWORD, **address)
        self.token = self.session["token"]
        return self

    def befriend(self, other):
        self.call("requestContact", sipId=other.login)
        other.call("answerRequest", sipId=self.login, accept=True)
