#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into fuzz/corpus/<target>/.

The ship file targets take a header byte per image and patches (see fuzz_support.h), so the
seeds are a few bytes each, not whole images. Run from anywhere; existing seeds are replaced, other inputs of a folder stay.
"""
import pathlib
import struct

ROOT = pathlib.Path(__file__).resolve().parent / "corpus"
RELEASES = ["1.0", "1.1", "1.1a", "1.2"]
NO_SIGNATURE, CUT, LONGER = 4, 8, 16
SIGNATURES = ["V1.0", "V1.1", "V1.1a", "V1.2"]


def site(k, mode, raw=b""):
    """Patch site k with its on bytes (mode 0), off bytes (1) or raw bytes (other)."""
    return bytes([k << 2 | 0, mode]) + raw


def table(offset, data):
    """Bytes written into the ship table at a table offset."""
    return bytes([1]) + struct.pack("<H", offset) + bytes([len(data)]) + data


def signature_byte(release, index, value):
    return bytes([((index << 2 | release) << 2) | 2, value])


def anywhere(offset, value):
    return bytes([3]) + struct.pack("<I", offset)[:3] + bytes([value])


def ship(i, power, name=b"XW"):
    entry = 224 * i
    return table(entry, name) + table(entry + 38, struct.pack("<h", power))


def image_seeds():
    seeds = {}
    for r, code in enumerate(RELEASES):
        seeds[f"plain_{code}"] = bytes([r])
        seeds[f"nosig_{code}"] = bytes([r | NO_SIGNATURE])
        seeds[f"cut_{code}"] = bytes([r | CUT]) + struct.pack("<H", 1)
        seeds[f"longer_{code}"] = bytes([r | LONGER]) + struct.pack("<H", 512)
        seeds[f"sites_on_{code}"] = bytes([r]) + b"".join(site(k, 0) for k in range(10))
        seeds[f"sites_off_{code}"] = bytes([r]) + b"".join(site(k, 1) for k in range(10))
        seeds[f"sites_neither_{code}"] = bytes([r]) + site(0, 2, b"\x81\0\0\0\0") + site(8, 2, b"\x91")
        seeds[f"ships_{code}"] = bytes([r]) + ship(0, 400) + ship(5, -3) + ship(17, 1200)
    # A later release carrying an earlier release's signature is taken as the earlier one.
    seeds["two_signatures"] = bytes([3]) + b"".join(
        signature_byte(0, 7 + i, ord(c)) for i, c in enumerate(SIGNATURES[0]))
    seeds["stray_byte"] = bytes([1]) + anywhere(100, 0x5A)
    return seeds


def import_seeds():
    seeds = {}
    def dst(patch):
        return bytes([patch[0] | 0x80]) + patch[1:]
    for s in range(4):
        for d in range(4):
            seeds[f"{RELEASES[s]}_to_{RELEASES[d]}"] = (
                bytes([s, d, 0]) + ship(0, 100) + ship(3, 0) + ship(21, 7) + dst(ship(1, 55)))
    seeds["into_itself"] = bytes([3, 3, 1]) + ship(0, 100)
    seeds["dest_invalid"] = bytes([0, 0 | NO_SIGNATURE, 0]) + ship(0, 100)
    seeds["source_invalid"] = bytes([1 | NO_SIGNATURE, 1, 0])
    seeds["dest_cut"] = bytes([2, 2 | CUT, 0]) + struct.pack("<H", 300) + ship(0, 100)
    seeds["source_cut"] = bytes([0 | CUT, 3, 0]) + struct.pack("<H", 3000)
    seeds["dest_sites_on"] = bytes([0, 0, 0]) + b"".join(dst(site(k, 0)) for k in range(10))
    return seeds


def pilot_seeds():
    def pilot(killed, captured, rank, score, rating, tail=b""):
        return bytes([0x42, killed, captured, rank]) + struct.pack("<iH", score, rating) + tail
    return {
        "empty": b"",
        "nine_bytes": bytes(range(9)),
        "ten_bytes": pilot(1, 0, 3, 120, 40000),
        "negative_score": pilot(0, 1, 5, -5, 65535, b"\x00" * 22),
        "odd_values": pilot(2, 7, 6, 2**31 - 1, 1, b"tail bytes"),
        "band_edges": pilot(1, 1, 0, -2**31, 48536),
    }


def number_seeds():
    def case(key, shift, maximum, minimum, text):
        return bytes([key, shift]) + struct.pack("<HH", maximum, minimum) + text
    UP, DOWN, OTHER = 0, 1, 2
    return {
        "up_half": case(UP, 0, 32000, 0, b"12.5"),
        "shift_up_to_max": case(UP, 1, 32000, 0, b"31995"),
        "ctrl_shift_down": case(DOWN, 3, 255, 0, b"500"),
        "down_above_max": case(DOWN, 0, 32000, 0, b"40000"),
        "empty_up": case(UP, 0, 255, 0, b""),
        "alt_up": case(UP, 4, 255, 0, b"7"),
        "other_key": case(OTHER, 0, 255, 0, b"  -3e2xyz"),
        "exponent": case(UP, 2, 65535, 0, b" .5E-3"),
        "huge": case(DOWN, 0, 0, 0, b"1D+400"),
        "float_bits": case(UP, 0, 100, 0, b"\x00\x00\x80\x7f"),
    }


def key_seeds():
    # The first byte shapes the reads: read size (low four bits + 1), escape delays (0x10).
    seeds = {
        "arrows": b"\x1b[A\x1b[B\x1b[C\x1b[D",
        "modified": b"\x1b[1;5B\x1b[1;2A\x1b[1;6C\x1b[1;3D",
        "ss3": b"\x1bOP\x1bOH\x1bOF",
        "tilde": b"\x1b[15~\x1b[3~\x1b[5;5~",
        "rxvt": b"\x1b[a\x1bOd\x1b[7$\x1b[3^\x1b[2@",
        "linux": b"\x1b[[A\x1b[[E\x1b[25~",
        "alt_letter": b"\x1bx\x1bF\x1b\x1b[A",
        "lone_esc": b"\x1b",
        "controls": b"\t\r\x7f\x08\x01\x1a",
        "utf8": "Ä€ß─█".encode(),
        "mouse_sgr": b"\x1b[<0;10;5M\x1b[<0;10;5m\x1b[<64;1;1M",
        "mouse_x10": b"\x1b[M !!\x1b[M#!!",
        "shift_tab": b"\x1b[Z",
        "paste": b"a\x1b[200~One\r\nTwo\tThree \xc3\xa9\x1b[A\x1b[201~b",
        "paste_unterminated": b"\x1b[200~open\x1b[20",
    }
    return {name: bytes([0x13 if i % 2 else 0x00]) + data
            for i, (name, data) in enumerate(seeds.items())}


def save_seeds():
    # Header, patch count and patches, then edits: 0 field (ship, field, bytes), 1 rack (ship,
    # rack, which, 16-bit value), 2 settings (bits), 3 copy (ship a takes ship b).
    def field(ship, index, data):
        return bytes([0, ship, index]) + data
    def rack(ship, j, which, value):
        return bytes([1, ship, j, which]) + struct.pack("<h", value)
    seeds = {}
    for r, code in enumerate(RELEASES):
        seeds[f"fields_{code}"] = bytes([r, 0]) + field(0, 0, b"XW ") + field(21, 1, b"Long name" + bytes(15)) + field(3, 2, struct.pack("<h", -1))
        seeds[f"racks_{code}"] = bytes([r, 0]) + rack(0, 0, 0, -330) + rack(22, 11, 3, 32767)
        seeds[f"settings_{code}"] = bytes([r, 0, 2, 0x3F, 2, 0x15])
        seeds[f"sites_neither_{code}"] = bytes([r, 2]) + site(0, 2, b"\x81\0\0\0\0") + site(8, 2, b"\x91") + bytes([2, 0])
    seeds["copy_ship"] = bytes([3 | LONGER]) + struct.pack("<H", 512) + bytes([0, 3, 17, 0])
    return seeds


def main():
    # Seeds are written over files of the same name; inputs a fuzzer added are kept.
    for name, seeds in [("ship_reader", image_seeds()), ("import", import_seeds()),
                        ("pilot_file", pilot_seeds()), ("number_text", number_seeds()),
                        ("key_decoder", key_seeds()), ("save", save_seeds())]:
        folder = ROOT / name
        folder.mkdir(parents=True, exist_ok=True)
        for seed, data in seeds.items():
            (folder / seed).write_bytes(data)


if __name__ == "__main__":
    main()
