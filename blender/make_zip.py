"""Packs the add-on as an installable zip: geolume_blender/*.py with lib/ holding the Python
module, the plug-in and the host libraries they load. Usage: make_zip.py OUT.zip ADDON_DIR
FILE... (the files go into lib/)."""
import os
import sys
import zipfile


def main():
    out, addon, libs = sys.argv[1], sys.argv[2], sys.argv[3:]
    tmp = out + ".tmp"
    with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED) as z:
        for name in sorted(os.listdir(addon)):
            if name.endswith(".py"):
                z.write(os.path.join(addon, name), f"geolume_blender/{name}")
        for path in libs:
            z.write(os.path.realpath(path), f"geolume_blender/lib/{os.path.basename(path)}")
    os.replace(tmp, out)


if __name__ == "__main__":
    main()
