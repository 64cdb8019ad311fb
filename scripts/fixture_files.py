"""What the fixture scripts (make-test-fonts.py, make-test-pictures.py,
make-test-animations.py) share: their files written, or checked against what is in the
tree (`SCRIPT check`, the ctest *_in_step)."""
import os
import sys


def write_or_check(script, outputs, argv, whole_directories=False):
    """outputs: {directory: {name: bytes}}. With `check` as the first argument, fails
    unless every file is there with these bytes (and, with whole_directories, nothing
    else is there); else writes them."""
    if len(argv) > 1 and argv[1] == "check":
        for directory, files in outputs.items():
            if whole_directories:
                present = sorted(f for f in os.listdir(directory) if not f.startswith("."))
                if present != sorted(files):
                    sys.exit(f"{script}: {directory} holds {present}, not {sorted(files)}")
            for name, data in files.items():
                path = os.path.join(directory, name)
                if not os.path.exists(path):
                    sys.exit(f"{script}: {path} is missing: run the script again")
                with open(path, "rb") as f:
                    if f.read() != data:
                        sys.exit(f"{script}: {name} differs from what the script makes: run it again")
        return
    for directory, files in outputs.items():
        os.makedirs(directory, exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(directory, name), "wb") as f:
                f.write(data)
