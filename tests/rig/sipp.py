"""SIPp, and the steps that its scenarios are made of."""

import itertools

_numbers = itertools.count()

SDP = """Content-Type: application/sdp
Content-Length: [len]

v=0
o=sipp 1 1 IN IP4 [local_ip]
s=-
c=IN IP4 [local_ip]
t=0 0
m=audio 6000 RTP/AVP 0
a=rtpmap:0 PCMU/8000"""
NO_BODY = "Content-Length: 0"
CONTACT = "Contact: <sip:sipp@[local_ip]:[local_port]>"


def send(*lines, retransmit=False):
    text = "\n".join(line for line in lines if line)
    attributes = ' retrans="500"' if retransmit else ""
    return f"<send{attributes}><![CDATA[\n{text}\n\n]]></send>"


def receive(what, optional=False, containing=None):
    """`what` is a method or a status code. The call fails unless the message matches the pattern `containing`."""
    kind = "response" if isinstance(what, int) else "request"
    check = ""
    if containing:
        name = f"match{next(_numbers)}"
        check = (f'<action><ereg regexp="{containing}" search_in="msg" check_it="true" assign_to="{name}"/>'
                 f'<log message="[${name}]"/></action>')
    return f'<recv {kind}="{what}" optional="{str(optional).lower()}" rrs="true">{check}</recv>'


def reply(status, body=NO_BODY, tag=False, cseq="[last_CSeq:]"):
    """Answers the last request; `tag` adds our To tag, which a request outside a dialog lacks."""
    return send(f"SIP/2.0 {status}", "[last_Via:]", "[last_Record-Route:]", "[last_From:]",
                "[last_To:]" + (";tag=sipp[call_number]" if tag else ""), "[last_Call-ID:]", cseq, CONTACT, body)


def request(method, cseq, body=NO_BODY, in_dialog=True, branch="[branch]", route=""):
    """A request of the call that SIPp places to the user that `Sipp` is given as `service`."""
    target = "[next_url]" if in_dialog else "sip:[service]@[remote_ip]:[remote_port]"
    tag = "[peer_tag_param]" if in_dialog or method == "ACK" else ""
    return send(f"{method} {target} SIP/2.0", f"Via: SIP/2.0/UDP [local_ip]:[local_port];branch={branch}", route,
                "From: <sip:sipp@[local_ip]>;tag=sipp[call_number]", f"To: <sip:[service]@[remote_ip]>{tag}",
                "Call-ID: [call_id]", f"CSeq: {cseq} {method}", CONTACT, "Max-Forwards: 70", body,
                retransmit=method != "ACK")


def pause(milliseconds):
    return f'<pause milliseconds="{milliseconds}"/>'


class Sipp:
    """Plays `steps` once: as the callee, or as the caller of `service` at `remote` ("address:port")."""

    def __init__(self, host, steps, port=5060, remote=None, service=None, options=()):
        name = host.folder / f"sipp-{next(_numbers)}"
        scenario, self._trace = name.with_suffix(".xml"), name.with_suffix(".messages")
        scenario.write_text('<?xml version="1.0" encoding="ISO-8859-1"?>\n<scenario name="test">\n'
                            + "\n".join(steps) + "\n</scenario>\n")
        self.process = host.start("sipp", "-sf", scenario, "-i", host.address, "-p", port, "-m", 1, "-nostdin",
                                  "-trace_msg", "-message_file", self._trace, *options,
                                  *(["-s", service, remote] if remote else []))
        if not remote:
            host.wait_for_port(port, "udp")

    def messages(self):
        """Everything sent and received so far."""
        return self._trace.read_text(errors="replace") if self._trace.exists() else ""

    def finish(self):
        """Waits for the scenario's end, and fails unless every step was as written."""
        assert self.process.wait() == 0, self.process.errors() + self.messages()
