"""A small client of the WebDriver BiDi protocol over one websocket (python3-wsproto),
enough to drive a page: commands answered in order of their ids, events kept for
the caller. Firefox serves it at ws://127.0.0.1:PORT/session."""

import json
import socket

from wsproto import ConnectionType, WSConnection
from wsproto.events import AcceptConnection, CloseConnection, Ping, RejectConnection, Request, TextMessage


class BidiError(Exception):
    """A command the browser answered with an error."""

    def __init__(self, error, message):
        super().__init__(f"{error}: {message}")
        self.error = error


class Connection:
    def __init__(self, port, timeout=300):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=timeout)
        self.ws = WSConnection(ConnectionType.CLIENT)
        self.next_id = 0
        self.pending_text = []
        self.answers = {}
        self.events = []  # (method, params) of every event, in order
        self.sock.sendall(self.ws.send(Request(host=f"127.0.0.1:{port}", target="/session")))
        while True:
            event = self._next_event()
            if isinstance(event, AcceptConnection):
                break
            if isinstance(event, RejectConnection):
                raise ConnectionError(f"the browser refused the websocket ({event.status_code})")

    def _next_event(self):
        while True:
            for event in self.ws.events():
                return event
            data = self.sock.recv(1 << 20)
            if not data:
                raise ConnectionError("the browser closed the connection")
            self.ws.receive_data(data)

    def _read_message(self):
        """Reads until one whole text message arrived; answers pings on the way."""
        while True:
            event = self._next_event()
            if isinstance(event, TextMessage):
                self.pending_text.append(event.data)
                if event.message_finished:
                    text = "".join(self.pending_text)
                    self.pending_text = []
                    return json.loads(text)
            elif isinstance(event, Ping):
                self.sock.sendall(self.ws.send(event.response()))
            elif isinstance(event, CloseConnection):
                raise ConnectionError("the browser closed the websocket")

    def send(self, method, params=None):
        """Sends a command and returns its result; raises BidiError on an error."""
        self.next_id += 1
        id_ = self.next_id
        text = json.dumps({"id": id_, "method": method, "params": params or {}})
        self.sock.sendall(self.ws.send(TextMessage(data=text)))
        while id_ not in self.answers:
            message = self._read_message()
            if "id" in message:
                self.answers[message["id"]] = message
            elif message.get("type") == "event":
                self.events.append((message["method"], message["params"]))
        answer = self.answers.pop(id_)
        if answer.get("type") == "error":
            raise BidiError(answer.get("error"), answer.get("message"))
        return answer["result"]

    def close(self):
        try:
            self.sock.sendall(self.ws.send(CloseConnection(code=1000)))
        except OSError:
            pass
        self.sock.close()
