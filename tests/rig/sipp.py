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
# The same, from a far end that takes key presses as RFC 4733 events, under a number other than the 101 we offer.
EVENTS = "96"
SDP_WITH_EVENTS = SDP.replace("RTP/AVP 0", f"RTP/AVP 0 {EVENTS}") + f"\na=rtpmap:{EVENTS} telephone-event/8000"
NO_BODY = "Content-Length: 0"
CONTACT = "Contact: <sip:sipp@[local_ip]:[local_port]>"


def send(*lines, retransmit=False):
    text = "\n".join(line for line in lines if line)
    attributes = ' retrans="500"' if retransmit else ""
    return f"<send{attributes}><![CDATA[\n{text}\n\n]]></send>"


def receive(what, optional=False, containing=None, challenge=False):
    """`what` is a method or a status code. The call fails unless the message matches the pattern `containing`.
    A `challenge` is answered by the next request that has "[authentication]".

    It keeps the message's route set and Contact for the requests of the dialog, a request's parties and CSeq
    number for those that the callee sends, and the Via of an INVITE for `terminated`.
    """
    kind = "response" if isinstance(what, int) else "request"
    actions = []
    if containing:
        name = f"match{next(_numbers)}"
        actions += [f'<ereg regexp="{containing}" search_in="msg" check_it="true" assign_to="{name}"/>',
                    f'<log message="[${name}]"/>']
    if kind == "request":
        actions += [f'<ereg regexp="{pattern}" search_in="hdr" header="{header}:" assign_to="{name}"/>'
                    for header, pattern, name in (("From", ".*", "caller"), ("To", ".*", "callee"),
                                                  ("CSeq", "[0-9]+", "cseq"))]
    if what == "INVITE":
        line = "Via: [^[:cntrl:]]*"  # Up to the line's end, and so on to the last of them.
        actions.append(f'<ereg regexp="{line}([[:cntrl:]]+{line})*" search_in="msg" assign_to="invite_via"/>')
    check = f"<action>{''.join(actions)}</action>" if actions else ""
    challenged = ' auth="true"' if challenge else ""
    return f'<recv {kind}="{what}" optional="{str(optional).lower()}" rrs="true"{challenged}>{check}</recv>'


def repeats(what):
    """Takes any number of copies of a response that came before, as of a 200 that we do not acknowledge, or of a
    request that is not answered."""
    label, kind = next(_numbers), "response" if isinstance(what, int) else "request"
    return f'<label id="{label}"/><recv {kind}="{what}" optional="true" next="{label}"/>'


def reply(status, body=NO_BODY, tag=False, cseq="[last_CSeq:]"):
    """Answers the last request; `tag` adds our To tag, which a request outside a dialog lacks."""
    return send(f"SIP/2.0 {status}", "[last_Via:]", "[last_Record-Route:]", "[last_From:]",
                "[last_To:]" + (";tag=sipp[call_number]" if tag else ""), "[last_Call-ID:]", cseq, CONTACT, body)


def terminated():
    """The 487 to an INVITE after its CANCEL: a proxy's CANCEL is its own, so its Via is not the INVITE's."""
    return send("SIP/2.0 487 Request Terminated", "[$invite_via]", "[last_From:]", "[last_To:];tag=sipp[call_number]",
                "[last_Call-ID:]", "CSeq: [$cseq] INVITE", CONTACT, NO_BODY)


def request(method, cseq, body=NO_BODY, in_dialog=True, branch="[branch]", route="", callee=False,
            sent_by="[local_ip]:[local_port]", via_parameters="", retransmit=None):
    """A request of the call that SIPp places to the user that `Sipp` is given as `service`, or with `callee` of the
    call that it took.

    Within a dialog it goes to the far end's Contact along the route set that SIPp learnt from Record-Route, as RFC
    3261 12.1 has it: `receive` stores both. `route` adds Route headers of the test's own. `sent_by` and
    `via_parameters` ("rport") say where the answers are wanted. A request other than ACK is repeated until it is
    answered, unless `retransmit` is False.
    """
    target = "[next_url]" if in_dialog else "sip:[service]@[remote_ip]:[remote_port]"
    if callee:
        parties = "From:[$callee]", "To:[$caller]"  # As the caller's last request had them, the other way round.
    else:
        tag = "[peer_tag_param]" if in_dialog or method == "ACK" else ""
        parties = "From: <sip:sipp@[local_ip]>;tag=sipp[call_number]", f"To: <sip:[service]@[remote_ip]>{tag}"
    return send(f"{method} {target} SIP/2.0", f"Via: SIP/2.0/UDP {sent_by};branch={branch}{via_parameters}",
                "[routes]" if in_dialog else "", route, *parties, "Call-ID: [call_id]", f"CSeq: {cseq} {method}",
                CONTACT, "Max-Forwards: 70", body, retransmit=method != "ACK" if retransmit is None else retransmit)


def registration(user, domain, password=None, contact_port=5060, expiry=3600):
    """The steps that bind `user` of `domain` to SIPp on its host's `contact_port`. With a `password` they answer a
    Digest challenge with the credentials of SIPp's options "-au" and "-ap"."""

    def attempt(cseq, *authorization):
        return send("REGISTER sip:[remote_ip] SIP/2.0", "Via: SIP/2.0/UDP [local_ip]:[local_port];branch=[branch]",
                    f"From: <sip:{user}@{domain}>;tag=sipp[call_number]", f"To: <sip:{user}@{domain}>",
                    "Call-ID: [call_id]", f"CSeq: {cseq} REGISTER", f"Contact: <sip:{user}@[local_ip]:{contact_port}>",
                    f"Expires: {expiry}", "Max-Forwards: 70", *authorization, NO_BODY, retransmit=True)

    steps = [attempt(1)]
    if password is not None:
        steps += [receive(401, challenge=True), attempt(2, "[authentication]")]
    return steps + [receive(200)]


def pause(milliseconds):
    return f'<pause milliseconds="{milliseconds}"/>'


class Sipp:
    """Plays `steps` once: as the callee, or as the caller of `service` at `remote` ("address:port")."""

    def __init__(self, host, steps, port=5060, remote=None, service=None, options=()):
        name = host.folder / f"sipp-{next(_numbers)}"
        scenario, self._trace = name.with_suffix(".xml"), name.with_suffix(".messages")
        # Only some answers and requests use what every received request sets.
        names = [name for name in ("caller", "callee", "cseq", "invite_via")
                 if any(f'assign_to="{name}"' in step for step in steps)]
        unused = [f'<Reference variables="{",".join(names)}"/>'] if names else []
        scenario.write_text('<?xml version="1.0" encoding="ISO-8859-1"?>\n<scenario name="test">\n'
                            + "\n".join([*steps, *unused]) + "\n</scenario>\n")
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


def register(host, server, user, password=None, contact_port=5060, port=5070):
    """Binds `user` at `server`, a kamailio, to a SIPp party on `host` that listens on `contact_port`."""
    credentials = ["-au", user, "-ap", password] if password is not None else []
    Sipp(host, registration(user, server.domain, password, contact_port), port=port,
         remote=f"{server.address}:{server.port}", service=user, options=credentials).finish()
