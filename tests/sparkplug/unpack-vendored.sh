#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Installs the decoder from the package files in vendor/ where the npm registry cannot be reached:
# each file must be the one package-lock.json names (its sha512), and goes into node_modules/NAME.
# Only what runs is there; the packages' type declarations are left out.
set -euo pipefail
cd "$(dirname "$0")"
for f in vendor/*.tgz; do
    name=$(tar -xOzf "$f" package/package.json | node -e \
        'let s = ""; process.stdin.on("data", d => (s += d)).on("end", () => console.log(JSON.parse(s).name))')
    want=$(node -e 'console.log(require("./package-lock.json").packages["node_modules/" + process.argv[1]].integrity)' "$name")
    have="sha512-$(openssl dgst -sha512 -binary "$f" | base64 -w0)"
    [ "$have" = "$want" ] || { echo "$f is not the $name of package-lock.json" >&2; exit 1; }
    rm -rf "node_modules/$name"
    mkdir -p "node_modules/$name"
    tar -xzf "$f" -C "node_modules/$name" --strip-components=1
done
