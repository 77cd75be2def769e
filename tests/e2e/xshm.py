# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT
"""Screenshots of an X screen through memory shared with the server (MIT-SHM, through xcb).

GetImage through python3-xlib sends the whole screen over the socket and takes it apart in
Python, most of a core while a test polls the screen: here the server copies the screen into
a shared segment and the shot is read from there. SharedScreen.open returns None where the
server cannot share memory with this process, and the session falls back to GetImage.
"""

import ctypes

from screens import Shot

IPC_PRIVATE, IPC_CREAT, IPC_RMID = 0, 0o1000, 0
Z_PIXMAP = 2


class _Cookie(ctypes.Structure):
    _fields_ = [("sequence", ctypes.c_uint)]


class _ScreenIterator(ctypes.Structure):
    # The root window is the first field of the screen the iterator points to.
    _fields_ = [("data", ctypes.POINTER(ctypes.c_uint32)), ("rem", ctypes.c_int),
                ("index", ctypes.c_int)]


def _libraries():
    """libc, libxcb and libxcb-shm with the calls used here declared."""
    c, p, u32 = ctypes.c_int, ctypes.c_void_p, ctypes.c_uint32
    libc = ctypes.CDLL(None, use_errno=True)
    xcb = ctypes.CDLL("libxcb.so.1")
    shm = ctypes.CDLL("libxcb-shm.so.0")
    for function, arguments, result in (
            (libc.shmget, [c, ctypes.c_size_t, c], c), (libc.shmat, [c, p, c], p),
            (libc.shmdt, [p], c), (libc.shmctl, [c, c, p], c), (libc.free, [p], None),
            (xcb.xcb_connect, [ctypes.c_char_p, ctypes.POINTER(c)], p),
            (xcb.xcb_connection_has_error, [p], c), (xcb.xcb_disconnect, [p], None),
            (xcb.xcb_get_setup, [p], p), (xcb.xcb_setup_roots_iterator, [p], _ScreenIterator),
            (xcb.xcb_generate_id, [p], u32), (xcb.xcb_request_check, [p, _Cookie], p),
            (shm.xcb_shm_attach_checked, [p, u32, u32, ctypes.c_uint8], _Cookie),
            (shm.xcb_shm_get_image, [p, u32, ctypes.c_int16, ctypes.c_int16, ctypes.c_uint16,
                                     ctypes.c_uint16, u32, ctypes.c_uint8, u32, u32], _Cookie),
            (shm.xcb_shm_get_image_reply, [p, _Cookie, ctypes.POINTER(p)], p)):
        function.argtypes, function.restype = arguments, result
    return libc, xcb, shm


class SharedScreen:
    """The first screen of an X display, `width` x `height` pixels at 32 bits each."""

    @classmethod
    def open(cls, name, width, height):
        """A SharedScreen of display `name`, or None where the server shares no memory."""
        try:
            libc, xcb, shm = _libraries()
        except (OSError, AttributeError):
            return None
        screen = cls(libc, xcb, shm, width, height)
        if screen._connect(name.encode()):
            return screen
        screen.close()
        return None

    def __init__(self, libc, xcb, shm, width, height):
        self.libc, self.xcb, self.shm = libc, xcb, shm
        self.width, self.height = width, height
        self.size = width * height * 4
        self.connection = None
        self.address = None
        self.segment = None

    def _connect(self, name):
        libc, xcb = self.libc, self.xcb
        self.connection = xcb.xcb_connect(name, None)
        if not self.connection or xcb.xcb_connection_has_error(self.connection):
            return False
        self.root = xcb.xcb_setup_roots_iterator(xcb.xcb_get_setup(self.connection)).data[0]
        shmid = libc.shmget(IPC_PRIVATE, self.size, IPC_CREAT | 0o600)
        if shmid < 0:
            return False
        address = libc.shmat(shmid, None, 0)
        if address in (None, ctypes.c_void_p(-1).value):
            libc.shmctl(shmid, IPC_RMID, None)
            return False
        self.address = address
        self.segment = xcb.xcb_generate_id(self.connection)
        error = xcb.xcb_request_check(
            self.connection, self.shm.xcb_shm_attach_checked(self.connection, self.segment,
                                                            shmid, 0))
        # Gone once both sides have let go of it, however this process ends.
        libc.shmctl(shmid, IPC_RMID, None)
        if error:
            libc.free(error)
            return False
        return True

    def shot(self):
        error = ctypes.c_void_p()
        reply = self.shm.xcb_shm_get_image_reply(
            self.connection,
            self.shm.xcb_shm_get_image(self.connection, self.root, 0, 0, self.width,
                                       self.height, 0xFFFFFFFF, Z_PIXMAP, self.segment, 0),
            ctypes.byref(error))
        if not reply:
            self.libc.free(error)
            raise AssertionError("the X server took no screenshot into shared memory")
        self.libc.free(reply)
        return Shot.from_zpixmap(self.width, self.height,
                                 ctypes.string_at(self.address, self.size))

    def close(self):
        if self.connection:
            # The server lets go of the segment as the connection closes.
            self.xcb.xcb_disconnect(self.connection)
            self.connection = None
        if self.address is not None:
            self.libc.shmdt(self.address)
            self.address = None
