#!/usr/bin/env bash
# Builds the libFuzzer target over the web pane's HTML reading and the search's page cutting
# (tools/fuzz_web.cpp) with clang and runs it.
#   scripts/fuzz_web.sh [seconds=60] [more libFuzzer options...]
# Everything goes to build/fuzz_web/: the binary, the growing corpus, seeds and crash inputs.
# clang compiles narrow literals as UTF-8 (it has no GBK execution charset): the markers are
# then UTF-8 bytes, which changes nothing of what the fuzzer exercises.
# Exit status is libFuzzer's: non-zero when it found a crash.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
shift || true
out="$root/build/fuzz_web"
mkdir -p "$out/corpus" "$out/seeds" "$out/crashes"

flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
  -fno-omit-frame-pointer -I"$root/src")
echo "fuzz: building $out/fuzz_web"
clang++ "${flags[@]}" "$root"/src/web/html/*.cpp "$root/src/web/text_cutting.cpp" \
  "$root/src/web/search_results.cpp" "$root/src/web/link_safety.cpp" "$root/src/base/text.cpp" \
  "$root/tools/fuzz_web.cpp" -o "$out/fuzz_web"

# Seeds: pages of the shapes the program meets.
printf '%s' '<html><body bgcolor=#E8F0FD topmargin="10"><table><tr><td>x<br><font color=#666666 size="2">y</font></td></tr></table><a href="a.swf" title="t">1</a><area href="/b.SWF"><base href="http://b/"></body>' > "$out/seeds/page.htm"
printf '%s' 'head 找到相关结果约1,230个<table border=0 cellpadding=0 cellspacing=0 id=Tbs rules=rows><td class="second"><a href="http://a/1.htm" onclick="f" target="_blank">t</a></td><td class="second"></td>' > "$out/seeds/engine.htm"
printf '%s' '<style>a {font-size: 9pt; color:#0000ff} body,td {font-size:12px}</style><script>if(a<b)</script><!-- c --><p>&lt;&#65;&amp;</p>' > "$out/seeds/style.htm"

cat > "$out/html.dict" <<'DICT'
"<a href=\""
"<td class=\"second\">"
"</td>"
"\" onclick=\""
"target=\"_blank\">"
"</a>"
"<br>"
"<p>"
"<font color="
"<body bgcolor="
"<style>"
"</style>"
"<script>"
"<!--"
"-->"
"<base href="
"<area href="
"&#x"
"../"
"://"
DICT

echo "fuzz: running for ${seconds}s"
"$out/fuzz_web" "$out/corpus" "$out/seeds" -max_total_time="$seconds" -max_len=65536 \
  -timeout=10 -rss_limit_mb=2048 -dict="$out/html.dict" -artifact_prefix="$out/crashes/" \
  -print_final_stats=1 "$@"
