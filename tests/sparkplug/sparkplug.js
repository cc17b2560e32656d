// SPDX-License-Identifier: Apache-2.0
// The tests' outside reader and writer of Sparkplug B payloads, with Eclipse Tahu's npm package.
//   node sparkplug.js decode   lines "TOPIC HEX" on stdin, one JSON line {topic, payload} or
//                              {topic, error} out for each
//   node sparkplug.js encode JSON   the hex of the payload JSON describes
"use strict";
const sparkplug = require("sparkplug-payload").get("spBv1.0");
const readline = require("readline");

// Longs (timestamps, seq, aliases) as plain numbers: ours stay far below 2^53.
function plain(value) {
    if (value === null || typeof value !== "object") return value;
    if (typeof value.toNumber === "function") return value.toNumber();
    if (Array.isArray(value)) return value.map(plain);
    const out = {};
    for (const [k, v] of Object.entries(value)) out[k] = plain(v);
    return out;
}

if (process.argv[2] === "encode") {
    process.stdout.write(Buffer.from(sparkplug.encodePayload(JSON.parse(process.argv[3]))).toString("hex") + "\n");
} else if (process.argv[2] === "decode") {
    const lines = readline.createInterface({ input: process.stdin });
    lines.on("line", (line) => {
        const space = line.indexOf(" ");
        const topic = line.slice(0, space);
        try {
            const payload = plain(sparkplug.decodePayload(Buffer.from(line.slice(space + 1), "hex")));
            process.stdout.write(JSON.stringify({ topic, payload }) + "\n");
        } catch (e) {
            process.stdout.write(JSON.stringify({ topic, error: String(e) }) + "\n");
        }
    });
} else {
    process.stderr.write("usage: node sparkplug.js decode | encode JSON\n");
    process.exit(2);
}
