// SPDX-License-Identifier: Apache-2.0
// The line overview: one row per sensor, read from /api/sensors every second; rows are kept and
// their cells rewritten, so the page never reloads.
"use strict";

const body = document.querySelector("#sensors tbody");
const summary = document.getElementById("summary");
const rows = new Map(); // sensor name -> its row

function cell(row, text, className) {
  const td = row.insertCell();
  if (className) td.className = className;
  td.textContent = text;
  return td;
}

function rowOf(name) {
  let row = rows.get(name);
  if (row) return row;
  row = body.insertRow();
  row.dataset.sensor = name;
  for (let i = 0; i < 8; ++i) cell(row, "");
  row.cells[5].className = row.cells[6].className = "num";
  const patch = document.createElement("span");
  patch.className = "patch";
  row.cells[7].appendChild(patch);
  rows.set(name, row);
  return row;
}

// The time of day for today, with the date for an older one.
function localTime(iso) {
  if (!iso) return "";
  const t = new Date(iso);
  return t.toDateString() === new Date().toDateString() ? t.toLocaleTimeString() : t.toLocaleString();
}

// As the operator program's colour patch: each channel's count / 16, at most 255.
function patchColour(f) {
  const c = (v) => Math.min(Math.floor(v / 16), 255);
  return `rgb(${c(f.red)}, ${c(f.green)}, ${c(f.blue)})`;
}

function show(sensors) {
  let online = 0;
  for (const s of sensors) {
    const row = rowOf(s.name);
    const c = row.cells;
    c[0].textContent = s.name;
    c[1].textContent = s.address;
    c[2].textContent = s.state;
    c[2].className = "state " + s.state.replace(/ /g, "-");
    c[3].textContent = localTime(s.since);
    c[4].textContent = s.version || "";
    c[5].textContent = s.rate.toFixed(1);
    const f = s.last_frame;
    c[6].textContent = f ? f.cno : "";
    const patch = c[7].firstChild;
    patch.style.background = f ? patchColour(f) : "transparent";
    patch.title = f ? `R ${f.red}  G ${f.green}  B ${f.blue}` : "no frame yet";
    if (s.state === "online") ++online;
  }
  summary.className = "";
  summary.textContent = `${online} of ${sensors.length} sensors online · ${new Date().toLocaleTimeString()}`;
}

async function refresh() {
  try {
    const answer = await fetch("api/sensors", { cache: "no-store" });
    if (!answer.ok) throw new Error(`HTTP ${answer.status}`);
    show(await answer.json());
  } catch (e) {
    summary.className = "lost";
    summary.textContent = `the bridge does not answer (${e.message})`;
  }
  setTimeout(refresh, 1000);
}

refresh();
