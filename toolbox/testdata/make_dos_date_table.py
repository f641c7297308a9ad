#!/usr/bin/env python3
"""Writes dos_date_table.inc: packed MS-DOS dates and times beside their fields, as
Python's zipfile module writes and reads them in zip headers. An oracle for
PackDateTime and UnpackDateTime that shares no code with them.

Run from this directory: python3 make_dos_date_table.py > dos_date_table.inc
"""
import io
import random
import struct
import zipfile

ROWS = 256
rng = random.Random(20010305)


def packed_by_zipfile(date_time):
    """The 32-bit date (high half) and time (low half) zipfile stores for date_time."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        archive.writestr(zipfile.ZipInfo("x", date_time=date_time), b"")
    # Local file header: signature, version, flags, method, then time and date.
    time, date = struct.unpack_from("<HH", buffer.getvalue(), 10)
    return date << 16 | time


def fields_by_zipfile(packed):
    """The date_time zipfile reads back from a header that holds `packed`."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        archive.writestr(zipfile.ZipInfo("x", date_time=(1980, 1, 1, 0, 0, 0)), b"")
    data = bytearray(buffer.getvalue())
    # The central directory entry, where zipfile takes date_time from: time at 12, date at 14.
    central = data.index(b"PK\x01\x02")
    struct.pack_into("<HH", data, central + 12, packed & 0xFFFF, packed >> 16)
    with zipfile.ZipFile(io.BytesIO(bytes(data))) as archive:
        return archive.infolist()[0].date_time


def row(packed, fields):
    return "    {0x%08X, {%d, %d, %d, %d, %d, %d}}," % ((packed,) + tuple(fields))


print("// Made by make_dos_date_table.py (Python's zipfile module); do not edit by hand.")
print("// Fields in range, the second often odd, and what zipfile packs them to.")
print("const DosDateRow kZipPacked[] = {")
for _ in range(ROWS):
    fields = (rng.randint(1980, 2107), rng.randint(1, 12), rng.randint(1, 31),
              rng.randint(0, 23), rng.randint(0, 59), rng.randint(0, 59))
    print(row(packed_by_zipfile(fields), fields))
print("};")
print("// Any 32-bit value and the fields zipfile reads from it.")
print("const DosDateRow kZipUnpacked[] = {")
for _ in range(ROWS):
    packed = rng.getrandbits(32)
    print(row(packed, fields_by_zipfile(packed)))
print("};")
