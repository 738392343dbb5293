"""A drag-and-drop source, as a file manager is one: drops a file's name on a
window by the XDND protocol, from a connection and a window of its own."""
import select

from Xlib import X, display
from Xlib.protocol import event

from .checks import Failure

XDND_VERSION = 5


class DropSource:
    def __init__(self, name):
        self.d = display.Display(name)
        self.source = self.d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        self.atoms = {a: self.d.intern_atom(a) for a in (
            "XdndEnter", "XdndPosition", "XdndStatus", "XdndDrop", "XdndFinished",
            "XdndSelection", "XdndActionCopy", "text/uri-list")}

    def close(self):
        self.d.close()

    def _send(self, target, kind, *data):
        message = event.ClientMessage(window=target, client_type=self.atoms[kind],
                                      data=(32, [self.source.id, *data, 0, 0, 0, 0][:5]))
        self.d.send_event(target, message)
        self.d.flush()

    def drop(self, window, path, timeout=5):
        """One whole drop of file `path` at (100, 100) of `window`: enter,
        position, drop once the target answers, the name handed over when
        asked, and the target's word that it has finished."""
        target = self.d.create_resource_object("window", window)
        uri = ("file://" + path + "\r\n").encode()
        self.source.set_selection_owner(self.atoms["XdndSelection"], X.CurrentTime)
        self._send(target, "XdndEnter", XDND_VERSION << 24, self.atoms["text/uri-list"])
        self._send(target, "XdndPosition", 0, (100 << 16) | 100, X.CurrentTime,
                   self.atoms["XdndActionCopy"])
        while True:
            if not self.d.pending_events():
                # Wait for the target's answer on the connection's socket.
                if not select.select([self.d.fileno()], [], [], timeout)[0]:
                    raise Failure("the window stopped answering the drop")
            e = self.d.next_event()
            if e.type == X.ClientMessage and e.client_type == self.atoms["XdndStatus"]:
                self._send(target, "XdndDrop", 0, X.CurrentTime)
            elif e.type == X.SelectionRequest:
                e.requestor.change_property(e.property, e.target, 8, uri)
                notify = event.SelectionNotify(time=e.time, requestor=e.requestor,
                                               selection=e.selection, target=e.target,
                                               property=e.property)
                e.requestor.send_event(notify)
                self.d.flush()
            elif e.type == X.ClientMessage and e.client_type == self.atoms["XdndFinished"]:
                return
