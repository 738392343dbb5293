"""The resources of a Windows program (.exe or .dll), read from its .rsrc
section: what Explorer and the loader would find there, not what the
resource script asked for."""
import struct


def _sections(data):
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    count, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    table = pe + 24 + optional_size
    for i in range(count):
        name, size, address, _raw_size, raw = struct.unpack_from("<8sIIII", data, table + 40 * i)
        yield name.rstrip(b"\0").decode(), address, size, raw


def resources(path):
    """{(type, name): bytes} for every resource (its first language); types
    and names are numbers, or strings where the script named them."""
    with open(path, "rb") as f:
        data = f.read()
    rsrc = next((s for s in _sections(data) if s[0] == ".rsrc"), None)
    if rsrc is None:
        return {}
    _, address, _, raw = rsrc

    def entries(offset):
        named, numbered = struct.unpack_from("<12xHH", data, raw + offset)
        for i in range(named + numbered):
            key, target = struct.unpack_from("<II", data, raw + offset + 16 + 8 * i)
            if key & 0x80000000:  # a name: a counted UTF-16 string
                at = raw + (key & 0x7FFFFFFF)
                length = struct.unpack_from("<H", data, at)[0]
                key = data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
            yield key, target

    found = {}
    for kind, names in entries(0):
        for name, languages in entries(names & 0x7FFFFFFF):
            _, leaf = next(entries(languages & 0x7FFFFFFF))
            data_address, size = struct.unpack_from("<II", data, raw + leaf)
            start = raw + data_address - address
            found[(kind, name)] = data[start:start + size]
    return found
