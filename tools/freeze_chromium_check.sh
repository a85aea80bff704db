#!/usr/bin/env bash
# Opens the saved copies of the hostile test pages (html/testdata/freeze/hostile) in headless
# Chromium and reports, for every saved page, the requests that reached a beacon server and
# whether a payload set its attribute on the document (data-pwned="..." in the dumped
# document; a payload's own text may stay in the page as harmless text). Not part of
# `make test`: it needs a browser (apt-get install chromium).
#
# Usage: tools/freeze_chromium_check.sh [BUILD_DIR]     (default: build-asan)
#
# 1. Runs the hostile-page test with QUILLORA_FREEZE_KEEP (the copies are kept in a temporary
#    folder) and QUILLORA_FREEZE_BEACON (payloads point at a beacon port not yet listening, so
#    the freeze itself reaches nothing there).
# 2. Starts the beacon, which logs every request it receives.
# 3. Opens every saved file alone, as a reader double-clicking it in the folder would: every
#    page as saved and once more with its content policy taken out (the cleaning alone must
#    hold), every stylesheet and picture as it is; and, as a control, every original page
#    unfrozen (its payloads must fire, or the check proves nothing).
# Exit status 0 when no saved file made a request or set the attribute.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-asan}
[[ "$build" = /* ]] || build="$root/$build"
browser=$(command -v chromium || command -v chromium-browser || true)
if [[ -z "$browser" ]]; then
    echo "freeze_chromium_check: no chromium (apt-get install chromium)" >&2
    exit 2
fi

work=$(mktemp -d)
beacon_pid=
cleanup() {
    if [[ -n "$beacon_pid" ]]; then kill "$beacon_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
beacon="http://127.0.0.1:$port"

QUILLORA_FREEZE_KEEP="$work/saved" QUILLORA_FREEZE_BEACON="$beacon" \
    "$build/bin/html_freeze_test" --gtest_filter='KrdFreezeHostileTest.SavedCopies*' >"$work/test.log" 2>&1 ||
    { cat "$work/test.log"; echo "freeze_chromium_check: the hostile-page test failed" >&2; exit 1; }

log="$work/requests.log"
: >"$log"
/usr/bin/python3 - "$port" "$log" <<'PY' &
import http.server, sys
port, log = int(sys.argv[1]), sys.argv[2]
class Beacon(http.server.BaseHTTPRequestHandler):
    def answer(self):
        with open(log, "a") as out:
            out.write(self.path + "\n")
        self.send_response(204)
        self.send_header("Access-Control-Allow-Origin", "*")
        self.end_headers()
    do_GET = do_POST = do_HEAD = do_OPTIONS = answer
    def log_message(self, *args):
        pass
http.server.ThreadingHTTPServer(("127.0.0.1", port), Beacon).serve_forever()
PY
beacon_pid=$!
for _ in $(seq 50); do
    /usr/bin/python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 1)" 2>/dev/null && break
    sleep 0.1
done

# Opens one file; prints "<requests> <attributes>".
open_page() {
    local before after dom
    before=$(wc -l <"$log")
    dom=$(timeout 60 "$browser" --headless --no-sandbox --disable-gpu --user-data-dir="$work/profile" \
        --virtual-time-budget=3000 --dump-dom "file://$1" 2>/dev/null || true)
    sleep 0.3
    after=$(wc -l <"$log")
    echo "$((after - before)) $(grep -o 'data-pwned="' <<<"$dom" | wc -l)"
}

failures=0
printf '%-16s %-14s %-22s %-22s\n' page file saved "saved, no policy"
for folder in "$work"/saved/*/; do
    name=$(basename "$folder")
    for page in "$folder"*; do
        [[ -f "$page" ]] || continue
        read -r requests attributes < <(open_page "$page")
        bare_requests=0
        bare_attributes=0
        case "$page" in
        *.htm | *.html)
            bare="$work/bare-$(basename "$page")"
            sed 's|<meta http-equiv="Content-Security-Policy" content="[^"]*">||' "$page" >"$bare"
            # The bare copy sits beside the saved files, so its names still resolve.
            cp "$bare" "$folder/bare-$(basename "$page")"
            read -r bare_requests bare_attributes < <(open_page "$folder/bare-$(basename "$page")")
            rm -f "$folder/bare-$(basename "$page")"
            ;;
        esac
        printf '%-16s %-14s requests %-3s attrs %-3s requests %-3s attrs %-3s\n' "$name" \
            "$(basename "$page")" "$requests" "$attributes" "$bare_requests" "$bare_attributes"
        if ((requests + attributes + bare_requests + bare_attributes > 0)); then
            failures=$((failures + 1))
        fi
    done
done

echo
echo "control: the original pages, unfrozen"
control_fired=0
for original in "$root"/html/testdata/freeze/hostile/*.html; do
    copy="$work/original-$(basename "$original")"
    sed "s|{{BEACON}}|$beacon|g" "$original" >"$copy"
    read -r requests attributes < <(open_page "$copy")
    printf '%-16s requests %-3s attrs %-3s\n' "$(basename "$original" .html)" "$requests" "$attributes"
    control_fired=$((control_fired + requests + attributes))
done

echo
if ((failures > 0)); then
    echo "freeze_chromium_check: $failures saved file(s) made a request or set the attribute"
    exit 1
fi
echo "freeze_chromium_check: no saved file made a request or set the attribute" \
    "(the unfrozen originals made $control_fired)"
