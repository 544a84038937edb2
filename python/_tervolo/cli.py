"""The ``tervolo`` command: cameras, features, grabbing, recording, settings and firmware from a
shell. ``tervolo --help`` and ``tervolo COMMAND --help`` tell the details; ``--json`` makes every
listing machine-readable."""

import argparse
import contextlib
import json
import math
import os
import pathlib
import sys

EXIT_OK, EXIT_ERROR, EXIT_USAGE = 0, 1, 2


class CommandError(Exception):
    """A failure the user can fix; printed without a traceback."""


# --- helpers ---------------------------------------------------------------------------------

def _value_text(Tervolo, node):
    """A node's value as text, or None when it has none that can be read now."""
    value = Tervolo.CValuePtr(node)
    if not value.IsValid() or not Tervolo.IsReadable(node):
        return None
    try:
        return value.ToString()
    except Tervolo.CorvaneException:
        return None


def _node(Tervolo, nodemap, name):
    node = nodemap.GetNode(name)
    if node is None:
        raise CommandError(f"no feature named {name!r}")
    return node


def _device_info(Tervolo, camera):
    nodemap = camera.GetTLDeviceNodeMap()
    info = {}
    for name in ("DeviceSerialNumber", "DeviceModelName", "DeviceVendorName", "DeviceVersion", "DeviceType",
                 "DeviceID", "DeviceUserID", "DeviceAccessStatus"):
        node = nodemap.GetNode(name)
        if node is not None:
            text = _value_text(Tervolo, node)
            if text is not None:
                info[name] = text
    return info


def _choose(Tervolo, cameras, choice):
    """The camera that -c names: a list index (short, possibly negative) or a serial number;
    the first camera without -c."""
    if choice is None:
        if len(cameras) == 0:
            raise CommandError("no camera found")
        return cameras[0]
    if choice.lstrip("-").isdigit() and len(choice) < 4:
        index = int(choice)
        if not -len(cameras) <= index < len(cameras):
            raise CommandError(f"there is no camera {index}; {len(cameras)} found")
        return cameras[index]
    try:
        return cameras.GetBySerial(choice)
    except Tervolo.CorvaneException:
        raise CommandError(f"no camera with serial number {choice!r}") from None


@contextlib.contextmanager
def _session(args, initialise=True):
    """The system and the chosen camera; everything is given back on the way out."""
    import Tervolo
    system = Tervolo.System.GetInstance()
    cameras = system.GetCameras()
    camera = None
    try:
        camera = _choose(Tervolo, cameras, getattr(args, "camera", None))
        if initialise:
            camera.Init()
        yield Tervolo, camera
    finally:
        if camera is not None and camera.IsValid():
            with contextlib.suppress(Tervolo.CorvaneException):
                if camera.IsStreaming():
                    camera.EndAcquisition()
                if camera.IsInitialized():
                    camera.DeInit()
        del camera
        cameras.Clear()
        del cameras
        with contextlib.suppress(Tervolo.CorvaneException):
            system.ReleaseInstance()


def _apply_assignments(Tervolo, camera, assignments):
    nodemap = camera.GetNodeMap()
    for assignment in assignments:
        name, sep, value = assignment.partition("=")
        if not sep or not name:
            raise CommandError(f"expected FEATURE=VALUE, got {assignment!r}")
        node = _node(Tervolo, nodemap, name.strip())
        value_node = Tervolo.CValuePtr(node)
        if not value_node.IsValid():
            raise CommandError(f"{name} has no value to set")
        value_node.FromString(value.strip())


def _reason(error):
    """What went wrong in an OSError, without the name of the file (the caller names the one the
    user gave, not a temporary one)."""
    return error.strerror or str(error)


def _progress(total, description, quiet):
    from tqdm import tqdm
    return tqdm(total=total, desc=description, unit="frame", disable=quiet, file=sys.stderr)


def _emit(args, data, text_lines):
    if args.json:
        json.dump(data, sys.stdout, indent=2)
        sys.stdout.write("\n")
    else:
        for line in text_lines:
            print(line)


# --- commands --------------------------------------------------------------------------------

def _interfaces_of(Tervolo, system):
    """Serial number -> (InterfaceID, InterfaceDisplayName) of the interface each camera is on."""
    found = {}
    interfaces = system.GetInterfaces()
    try:
        for index in range(len(interfaces)):
            interface = interfaces[index]
            tl = interface.GetTLNodeMap()
            ident = tuple(_value_text(Tervolo, _node(Tervolo, tl, n)) or "?" for n in ("InterfaceID", "InterfaceDisplayName"))
            cameras = interface.GetCameras()
            for number in range(len(cameras)):
                camera = cameras[number]
                found[camera.TLDevice.DeviceSerialNumber.GetValue()] = ident
                del camera
            cameras.Clear()
            del cameras, interface
    finally:
        interfaces.Clear()
    return found


def cmd_list(args):
    import Tervolo
    system = Tervolo.System.GetInstance()
    # Before the camera list: an interface list is not cleared while cameras are held.
    try:
        interfaces = _interfaces_of(Tervolo, system)
    except BaseException:
        system.ReleaseInstance()
        raise
    cameras = system.GetCameras()
    try:
        rows = []
        for index in range(len(cameras)):
            camera = cameras[index]
            info = _device_info(Tervolo, camera)
            interface_id, interface_name = interfaces.get(info.get("DeviceSerialNumber"), (None, None))
            rows.append({"index": index, **info, "InterfaceID": interface_id, "InterfaceDisplayName": interface_name})
            del camera
    finally:
        cameras.Clear()
        del cameras
        system.ReleaseInstance()
    _emit(args, rows, [f"{r['index']}: {r.get('DeviceSerialNumber', '?')}  {r.get('DeviceModelName', '?')}  "
                       f"({r.get('DeviceVendorName', '?')}, {r.get('DeviceType', '?')}, "
                       f"on {r['InterfaceDisplayName'] or '?'})" for r in rows]
          or ["no camera found"])
    return EXIT_OK


def cmd_info(args):
    with _session(args, initialise=False) as (Tervolo, camera):
        info = _device_info(Tervolo, camera)
        version = Tervolo.System.GetInstance().GetLibraryVersion()
        info["LibraryVersion"] = f"{version.major}.{version.minor}.{version.type}.{version.build}"
    _emit(args, info, [f"{key}: {value}" for key, value in info.items()])
    return EXIT_OK


def _walk(Tervolo, node, depth, wanted, out):
    """Depth-first over the category tree with an explicit stack (no recursion)."""
    stack = [(node, depth)]
    while stack:
        node, depth = stack.pop()
        category = Tervolo.CCategoryPtr(node)
        name = node.GetName()
        if category.IsValid():
            out.append({"name": name, "depth": depth, "category": True})
            children = category.GetFeatures()
            stack.extend((child.GetNode(), depth + 1) for child in reversed(list(children)))
            continue
        if wanted and wanted not in name.lower():
            continue
        out.append({"name": name, "depth": depth, "category": False, "value": _value_text(Tervolo, node),
                    "writable": Tervolo.IsWritable(node)})


def cmd_features(args):
    with _session(args) as (Tervolo, camera):
        nodemap = camera.GetNodeMap()
        rows = []
        _walk(Tervolo, _node(Tervolo, nodemap, "Root"), 0, (args.filter or "").lower(), rows)
    if args.filter:  # keep only the categories above a match
        kept, pending = [], []
        for row in rows:
            if row["category"]:
                pending = [p for p in pending if p["depth"] < row["depth"]] + [row]
            else:
                kept.extend(pending)
                pending = []
                kept.append(row)
        rows = kept
    lines = []
    for row in rows:
        indent = "  " * row["depth"]
        if row["category"]:
            lines.append(f"{indent}{row['name']}/")
        else:
            value = row["value"] if row["value"] is not None else "(not readable)"
            lines.append(f"{indent}{row['name']} = {value}")
    _emit(args, rows, lines)
    return EXIT_OK


def cmd_get(args):
    with _session(args) as (Tervolo, camera):
        nodemap = camera.GetNodeMap()
        values = {}
        for name in args.features:
            node = _node(Tervolo, nodemap, name)
            text = _value_text(Tervolo, node)
            if text is None:
                raise CommandError(f"{name} cannot be read now")
            values[name] = text
    _emit(args, values, [f"{k} = {v}" for k, v in values.items()] if len(values) > 1 else list(values.values()))
    return EXIT_OK


def cmd_set(args):
    with _session(args) as (Tervolo, camera):
        _apply_assignments(Tervolo, camera, args.assignments)
        nodemap = camera.GetNodeMap()
        values = {a.partition("=")[0].strip(): _value_text(Tervolo, _node(Tervolo, nodemap, a.partition("=")[0].strip()))
                  for a in args.assignments}
    _emit(args, values, [f"{k} = {v}" for k, v in values.items()])
    return EXIT_OK


# What each file format holds besides the camera's own format when that does not fit: the
# first candidate that converts and saves wins (deep formats keep their depth where the file can).
_COLOUR_TARGETS = {"png": ("RGB16", "RGB8"), "tif": ("RGB16", "RGB8"), "jp2": ("RGB16", "RGB8"),
                   "ppm": ("RGB16", "RGB8"), "jpg": ("RGB8",), "bmp": ("RGB8",), "pgm": ("Mono16", "Mono8")}
_GREY_TARGETS = {"png": ("Mono16", "Mono8"), "tif": ("Mono16", "Mono8"), "jp2": ("Mono16", "Mono8"),
                 "pgm": ("Mono16", "Mono8"), "jpg": ("Mono8",), "bmp": ("Mono8",), "ppm": ("RGB16", "RGB8")}


def _pixel_format(Tervolo, name):
    value = getattr(Tervolo, f"PixelFormat_{name}", None)
    if not isinstance(value, int):
        raise CommandError(f"no pixel format named {name!r}")
    return value


def _targets(Tervolo, image, file_format):
    """Pixel formats to try, best first, for an image the file cannot hold as it is."""
    name = image.GetPixelFormatName()
    # Bayer formats have one channel but carry colour: they are demosaiced.
    colour = image.GetNumChannels() > 1 or name.startswith(("Bayer", "RGB", "BGR", "YUV", "YCbCr"))
    deep = image.GetPixelFormatIntType() not in (Tervolo.IntType_UINT8, Tervolo.IntType_INT8)
    names = (_COLOUR_TARGETS if colour else _GREY_TARGETS)[file_format]
    return [target for target in names if deep or not target.endswith("16")]


def cmd_grab(args):
    import Tervolo
    folder = pathlib.Path(args.output)
    try:
        folder.mkdir(parents=True, exist_ok=True)
    except OSError as error:
        raise CommandError(f"cannot create the folder {args.output}: {_reason(error)}") from None
    wanted = _pixel_format(Tervolo, args.pixel_format) if args.pixel_format else None
    saved, chosen = [], None

    def save(image, path):
        nonlocal chosen
        if wanted is not None:
            image.Convert(wanted).Save(str(path))
            return
        if chosen is not None:  # the frames of one grab share their format
            (image if chosen is False else image.Convert(chosen)).Save(str(path))
            return
        try:
            image.Save(str(path))
            chosen = False
            return
        except Tervolo.CorvaneException as refusal:
            if refusal.errorcode != Tervolo.CORVANE_ERR_IM_NOT_SUPPORTED:
                raise
            first = refusal
        for name in _targets(Tervolo, image, args.format):
            try:
                image.Convert(_pixel_format(Tervolo, name)).Save(str(path))
            except Tervolo.CorvaneException as refusal:
                if refusal.errorcode != Tervolo.CORVANE_ERR_IM_NOT_SUPPORTED:
                    raise
                continue
            chosen = _pixel_format(Tervolo, name)
            return
        raise first

    with _session(args) as (Tervolo, camera):
        _apply_assignments(Tervolo, camera, args.set or [])
        with camera.acquisition(), _progress(args.count, "grab", args.quiet or args.json) as bar:
            for number in range(args.count):
                with camera.GetNextImage(args.timeout) as image:
                    path = folder / f"{args.prefix}{number:05d}.{args.format}"
                    save(image, path)
                    saved.append(str(path))
                bar.update(1)
    _emit(args, {"files": saved}, [f"{len(saved)} image(s) saved in {folder}"])
    return EXIT_OK


def _camera_frame_rate(Tervolo, camera):
    """The rate the camera delivers frames at now, in frames/s (None when it does not say)."""
    nodemap = camera.GetNodeMap()
    for name in ("AcquisitionResultingFrameRate", "AcquisitionFrameRate"):
        node = Tervolo.CFloatPtr(nodemap.GetNode(name))
        if node.IsValid() and Tervolo.IsReadable(node):
            rate = node.GetValue()
            if math.isfinite(rate) and rate > 0:
                return rate
    return None


def cmd_record(args):
    path = pathlib.Path(args.output)
    kinds = {".avi": "MJPGOption", ".mp4": "H264Option"}
    with _session(args) as (Tervolo, camera):
        _apply_assignments(Tervolo, camera, args.set or [])
        if args.frame_rate is not None:
            rate, source = args.frame_rate, "as asked"
        else:
            rate, source = _camera_frame_rate(Tervolo, camera), "the camera's frame rate"
            if rate is None:
                raise CommandError("the camera does not report its frame rate; give --frame-rate")
        if not args.quiet and not args.json:
            print(f"recording at {rate:g} frames/s ({source})", file=sys.stderr)
        option = getattr(Tervolo, "AVIOption" if args.raw else kinds.get(path.suffix.lower(), "MJPGOption"))()
        option.frameRate = float(rate)
        writer = Tervolo.CorvVideo()
        writer.SetMaximumFileSize(0)
        writer.Open(str(path), option)
        try:
            with camera.acquisition(), _progress(args.count, "record", args.quiet or args.json) as bar:
                for _ in range(args.count):
                    with camera.GetNextImage(args.timeout) as image:
                        writer.Append(image)
                    bar.update(1)
        finally:
            writer.Close()
    _emit(args, {"file": str(path), "frames": args.count, "frame_rate": rate},
          [f"{args.count} frame(s) recorded to {path} at {rate:g} frames/s ({source})"])
    return EXIT_OK


def cmd_save_settings(args):
    from _tervolo.settings import save_settings
    with _session(args) as (Tervolo, camera):
        try:
            save_settings(camera, args.file)
        except OSError as error:
            raise CommandError(f"cannot save settings to {args.file}: {_reason(error)}") from None
    _emit(args, {"file": args.file}, [f"settings saved to {args.file}"])
    return EXIT_OK


def cmd_load_settings(args):
    from _tervolo.settings import SettingsError, load_settings
    with _session(args) as (Tervolo, camera):
        try:
            result = load_settings(camera, args.file, any_model=args.any_model)
        except SettingsError as error:
            raise CommandError(str(error).replace("any_model=True", "--any-model")) from None
        except OSError as error:
            raise CommandError(f"cannot read settings from {args.file}: {_reason(error)}") from None
    _emit(args, {"file": args.file, "failures": result.failures},
          [f"settings loaded from {args.file}"] + [f"not set: {f}" for f in result.failures])
    return EXIT_OK if result.ok else EXIT_ERROR


def cmd_update_firmware(args):
    import ctypes

    import Tervolo
    message_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_char_p)
    progress_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_char_p, ctypes.c_uint, ctypes.c_int, ctypes.c_int)
    messages = []

    def on_message(text):
        messages.append(text.decode(errors="replace"))
        return 0

    def on_progress(stage, percent, done, total):
        bar.set_description(stage.decode(errors="replace")[:30])
        bar.n = min(int(percent), 100)
        bar.refresh()
        return 0

    # -c picks the camera as every other command does; the updater itself takes a serial number.
    with _session(args, initialise=False) as (_, camera):
        serial = camera.TLDevice.DeviceSerialNumber.GetValue()
    bar = _progress(100, "firmware", args.quiet or args.json)
    bar.unit = "%"
    message_callback, progress_callback = message_type(on_message), progress_type(on_progress)
    Tervolo.CorvUpdate_SetMsgCallback(ctypes.cast(message_callback, ctypes.c_void_p).value)
    Tervolo.CorvUpdate_SetProgCallback(ctypes.cast(progress_callback, ctypes.c_void_p).value)
    try:
        argv = ["CorvUpdate", "-R", serial, "-f", os.fspath(args.file)]
        if args.dry_run:
            argv.append("--dry-run")
        code = Tervolo.UpdateFirmwareConsole(argv)
    finally:
        Tervolo.CorvUpdate_SetMsgCallback(0)
        Tervolo.CorvUpdate_SetProgCallback(0)
        bar.close()
    error = Tervolo.GetErrorMessage() if code else None
    _emit(args, {"code": code, "messages": messages, "error": error}, messages)
    if error and not args.json:
        print(f"tervolo: {error}", file=sys.stderr)
    return EXIT_OK if code == 0 else EXIT_ERROR


# --- parser ----------------------------------------------------------------------------------

class _Parser(argparse.ArgumentParser):
    """Usage errors as one line, like every other error of the command."""

    def error(self, message):
        self.exit(EXIT_USAGE, f"tervolo: {message} (see '{self.prog} --help')\n")


def _int_at_least(low, high=(1 << 63) - 1):
    def parse(text):
        try:
            value = int(text, 10)
        except ValueError:
            raise argparse.ArgumentTypeError(f"{text!r} is not a whole number") from None
        if value < low:
            raise argparse.ArgumentTypeError(f"{text} is too small: it must be at least {low}")
        if value > high:
            raise argparse.ArgumentTypeError(f"{text} is too large")
        return value
    return parse


def _frame_rate(text):
    try:
        value = float(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"{text!r} is not a number") from None
    # A video file's time base comes from the rate: the recorder takes the same range.
    if not (math.isfinite(value) and 0.0001 <= value <= 1e6):
        raise argparse.ArgumentTypeError(f"{text} frames/s is out of range (0.0001 to 1000000)")
    return value


def _parser():
    parser = _Parser(prog="tervolo", description="Cameras of the Corvane SDK from the command line.")
    parser.add_argument("--json", action="store_true", help="print machine-readable JSON")
    parser.add_argument("-q", "--quiet", action="store_true", help="no progress bars or notes on stderr")
    commands = parser.add_subparsers(dest="command", required=True, metavar="COMMAND")

    def command(name, function, text, camera=True):
        sub = commands.add_parser(name, help=text, description=text)
        sub.set_defaults(function=function)
        if camera:
            sub.add_argument("-c", "--camera", help="serial number or list index (default: the first camera)")
        # Also after the command; SUPPRESS keeps a value given before it.
        sub.add_argument("--json", action="store_true", default=argparse.SUPPRESS,
                         help="print machine-readable JSON")
        sub.add_argument("-q", "--quiet", action="store_true", default=argparse.SUPPRESS,
                         help="no progress bars or notes on stderr")
        return sub

    command("list", cmd_list, "list the cameras", camera=False)
    command("info", cmd_info, "device information of a camera")
    sub = command("features", cmd_features, "the feature tree with values")
    sub.add_argument("filter", nargs="?", help="show only features whose name contains this text")
    sub = command("get", cmd_get, "print feature values")
    sub.add_argument("features", nargs="+", metavar="FEATURE", help="feature names (ExposureTime, Width ...)")
    sub = command("set", cmd_set, "set feature values (they last while this command runs)")
    sub.add_argument("assignments", nargs="+", metavar="FEATURE=VALUE", help="a feature and its new value")
    for name, function, text in (("grab", cmd_grab, "grab images into files"),
                                 ("record", cmd_record, "record a video file")):
        sub = command(name, function, text)
        sub.add_argument("-n", "--count", type=_int_at_least(1), default=10, help="number of frames (default 10)")
        sub.add_argument("-s", "--set", action="append", metavar="FEATURE=VALUE",
                         help="set a feature first (repeat for several)")
        sub.add_argument("-t", "--timeout", type=_int_at_least(0), default=5000,
                         help="how long to wait for each frame, in ms (default 5000)")
    grab = commands.choices["grab"]
    grab.add_argument("-o", "--output", default=".", help="folder for the images (made if missing; default: here)")
    grab.add_argument("--format", default="png", choices=["png", "jpg", "tif", "bmp", "pgm", "ppm", "jp2", "raw"],
                      help="image file format (default png); frames the format cannot hold are converted")
    grab.add_argument("--pixel-format", metavar="FORMAT",
                      help="convert every frame to this pixel format first (RGB8, Mono8, BGR8 ...)")
    grab.add_argument("--prefix", default="image-", help="file name prefix (default image-)")
    record = commands.choices["record"]
    record.add_argument("-o", "--output", required=True,
                        help="video file: .avi (Motion JPEG) or .mp4 (H.264)")
    record.add_argument("--frame-rate", type=_frame_rate, metavar="FPS",
                        help="frames/s the video plays at (default: the camera's frame rate)")
    record.add_argument("--raw", action="store_true", help="uncompressed AVI")
    sub = command("save-settings", cmd_save_settings, "save the camera's settings to a text file")
    sub.add_argument("file", help="settings file to write")
    sub = command("load-settings", cmd_load_settings, "apply a settings file to the camera")
    sub.add_argument("file", help="settings file to read")
    sub.add_argument("--any-model", action="store_true", help="accept a file saved from another model")
    sub = command("update-firmware", cmd_update_firmware, "write a firmware file to a camera")
    sub.add_argument("file", type=pathlib.Path, help="signed firmware file (.cfw)")
    sub.add_argument("--dry-run", action="store_true", help="check the file and the camera, write nothing")
    return parser


def main(argv=None):
    args = _parser().parse_args(argv)
    import Tervolo
    try:
        return args.function(args)
    except CommandError as error:
        print(f"tervolo: {error}", file=sys.stderr)
    except Tervolo.CorvaneException as error:
        print(f"tervolo: {error}", file=sys.stderr)
    except KeyboardInterrupt:
        print("tervolo: interrupted", file=sys.stderr)
        return 130
    except BrokenPipeError:  # the reader (| head) went away: stop quietly
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
        return EXIT_ERROR
    except OSError as error:
        print(f"tervolo: {error}", file=sys.stderr)
    except Exception as error:  # noqa: BLE001 - still one line, and the kind of fault for a report
        print(f"tervolo: {type(error).__name__}: {error}", file=sys.stderr)
    return EXIT_ERROR


if __name__ == "__main__":
    sys.exit(main())
