// The page of dravo gui. Every change of the board goes through the
// server's API; each result (this tab's or, over the WebSocket, another
// tab's) is applied in one place, apply(), so all tabs show the same board.
// Only what was really read or written is shown as a value: a failure leaves
// the last value read, with its message on the row or cell that asked.
'use strict';

const clientId = Math.random().toString(36).slice(2);
const $ = (id) => document.getElementById(id);
const hex = (value, digits) => '0x' + value.toString(16).padStart(digits, '0');
const state = {
  board: null,       // /api/state's "state"
  map: [],           // the map's registers
  values: {},        // last known value of each map register
  changed: new Set(),  // map registers whose last read changed them
  grid: null,        // {first, width, values: [], failed: Set, changed: Set}
  traceAfter: 0,
  trace: [],
  stopped: false,
  events: null,      // the WebSocket of connectEvents()
};

function parseNumber(text) {
  if (text.trim() === '') throw new Error('no value: type a number (such as 0x1f or 31) first');
  const value = Number(text.trim());
  if (!Number.isInteger(value) || value < 0) throw new Error('not a number: ' + text);
  return value;
}

// This tab's own results.
function setStatus(text, failed) {
  const status = $('status');
  status.textContent = text;
  status.className = failed ? 'error' : '';
}

// What other tabs did, as their results come over the WebSocket.
function setOthers(text, failed) {
  const others = $('others');
  others.textContent = 'another tab: ' + text;
  others.className = failed ? 'error' : '';
}

// One API request; the answer's JSON whatever the status.
async function call(path, body) {
  const options = body === undefined ? {} : {
    method: 'POST',
    headers: {'Content-Type': 'application/json'},
    body: JSON.stringify(Object.assign({client: clientId}, body)),
  };
  let answer;
  try {
    const response = await apiFetch(path, options);
    answer = await response.json();
  } catch (error) {
    answer = {ok: false, error: 'no answer from the server (' + error.message + ')', unanswered: true};
  }
  if (body !== undefined) {
    apply(path, body, answer, true);
    fetchTrace();
  }
  return answer;
}

function failureText(answer) {
  return answer.error + (answer.hint ? ' (hint: ' + answer.hint + ')' : '');
}

// A command's result, from this tab (own) or another: what it read or
// wrote. This tab's results go to its status line and to the row that
// asked; another tab's to the line of the other tabs.
function apply(path, request, answer, own) {
  const failed = answer.ok === false;
  (own ? setStatus : setOthers)(failed ? failureText(answer) : describe(path, request, answer), failed);
  if (path === '/api/open' || path === '/api/close' || path === '/api/address') refreshState();
  if (path === '/api/detect' && answer.found) showDetect(answer);
  if (path === '/api/read') applyRange(answer);
  if (path === '/api/map/read' || path === '/api/map/write') applyMap(request, answer, path === '/api/map/write', own);
  if (answer.opened && path !== '/api/open') refreshState();
}

function describe(path, request, answer) {
  if (path === '/api/map/write') return answer.note || 'wrote ' + request.name + ' = ' + hex(request.value, 1);
  if (path === '/api/map/read') return request.name ? 'read ' + request.name : 'read the map';
  if (path === '/api/read') return 'read ' + answer.values.length + ' registers from ' + hex(answer.register, 4);
  if (path === '/api/address') return 'I2C address word ' + hex(answer.address_word, 4);
  if (path === '/api/quit') return 'the server closed the board and stopped';
  return path.replace('/api/', '') + ': ok';
}

// --- Board view -----------------------------------------------------------

async function refreshState() {
  const answer = await call('/api/state');
  if (!answer.ok) return;
  state.board = answer.state;
  const firstTime = state.map.length === 0 && answer.map.length > 0;
  state.map = answer.map;
  for (const [name, value] of Object.entries(answer.values)) if (!(name in state.values)) state.values[name] = value;
  showBoard();
  if (firstTime) {
    buildMapTable();
    buildWatchChoices();
  }
  updateMapTable();
  return answer;
}

// Why the board is not open, if an open failed: dravo's message; else ''.
function openFailure(board) {
  return !board.open && board.last_open && board.last_open.ok === false ? failureText(board.last_open) : '';
}

function showBoard() {
  const board = state.board;
  // A stopped server has closed the board.
  const open = board.open && !state.stopped;
  const failure = state.stopped ? '' : openFailure(board);
  $('board-open').textContent = state.stopped ? 'closed (the server stopped)'
                              : open ? 'open' : failure ? 'not open: ' + failure : 'closed';
  $('board-open').className = failure ? 'error' : '';
  const badge = $('board-badge');
  badge.textContent = open ? 'open' : failure ? 'not open' : 'closed';
  badge.className = 'badge' + (open ? ' live' : failure ? ' failed' : '');
  badge.title = failure;
  $('board-device').textContent = board.device || '(none)';
  $('board-address-word').textContent = hex(board.address_word, 4);
  $('board-hw').textContent = hex(board.hw_address, 2);
  $('board-dev').textContent = hex(board.device_address, 2);
  $('board-map').textContent = board.map || '(none: start dravo gui --map FILE)';
  $('board-library').textContent = board.library_output;
  $('map-part').hidden = !board.map;
  $('map-source').textContent = board.map || '';
}

function showDetect(answer) {
  const table = $('detect-table');
  table.textContent = '';
  const header = table.insertRow();
  header.appendChild(document.createElement('th'));
  for (let column = 0; column < 16; ++column) {
    const th = document.createElement('th');
    th.textContent = column.toString(16);
    header.appendChild(th);
  }
  for (let row = answer.first & ~0xf; row <= answer.last; row += 16) {
    const tr = table.insertRow();
    const th = document.createElement('th');
    th.textContent = row.toString(16).padStart(2, '0') + ':';
    tr.appendChild(th);
    for (let device = row; device < row + 16; ++device) {
      const td = tr.insertCell();
      if (device < answer.first || device > answer.last) continue;
      if (answer.found.includes(device)) {
        td.textContent = device.toString(16).padStart(2, '0');
        td.className = 'present';
        td.title = 'choose device address ' + hex(device, 2);
        td.onclick = () => call('/api/address', {device: device});
      } else {
        td.textContent = '--';
      }
    }
  }
}

// --- Registers view: the map ---------------------------------------------

const readable = (reg) => reg.access !== 'write-only';
const writable = (reg) => reg.access !== 'read-only';
const fieldValue = (value, field) => (value >> field.low) & ((1 << (field.high - field.low + 1)) - 1);
const fieldDigits = (field) => Math.ceil((field.high - field.low + 1) / 4);

function buildMapTable() {
  const table = $('map-table');
  table.textContent = '';
  for (const reg of state.map) {
    const row = table.insertRow();
    row.id = 'reg-' + reg.name;
    row.insertCell().textContent = reg.name;
    row.insertCell().textContent = hex(reg.register, 4) + (reg.width === 16 ? ' word' : ' byte');
    row.insertCell().textContent = reg.access;
    const value = row.insertCell();
    value.className = 'value';
    const controls = row.insertCell();
    if (readable(reg)) {
      const read = document.createElement('button');
      read.textContent = 'Read';
      read.onclick = () => call('/api/map/read', {name: reg.name});
      controls.appendChild(read);
    }
    if (writable(reg)) {
      const input = document.createElement('input');
      input.size = 7;
      input.placeholder = reg.width === 16 ? '0x0000' : '0x00';
      input.className = 'register-input';
      const write = document.createElement('button');
      write.textContent = 'Write';
      write.onclick = () => writeName(reg.name, input.value, row);
      controls.append(' ', input, write);
    }
    const message = document.createElement('div');
    message.className = 'error message';
    controls.appendChild(message);
    const fields = row.insertCell();
    for (const field of reg.fields) fields.appendChild(fieldControl(reg, field, row));
  }
}

// A field's control: a bit as a checkbox, a wider field as its value in
// hex. Only a field of a register that is both read and written can be
// changed; the others are shown as text.
function fieldControl(reg, field, row) {
  const span = document.createElement('span');
  span.className = 'field';
  span.id = 'field-' + reg.name + '.' + field.name;
  const label = document.createElement('label');
  label.title = field.bits;
  const name = reg.name + '.' + field.name;
  const editable = writable(reg) && readable(reg);
  span.classList.toggle('readonly', !editable);
  if (field.high === field.low) {
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.disabled = !editable;
    box.onchange = () => writeName(name, box.checked ? '1' : '0', row);
    label.append(box, ' ' + field.name);
    span.appendChild(label);
  } else {
    const input = document.createElement('input');
    input.size = fieldDigits(field) + 3;
    input.className = 'field-value';
    input.placeholder = '?';  // never read
    input.disabled = !editable;
    label.title += ', 0 to ' + hex((1 << (field.high - field.low + 1)) - 1, 1);
    label.append(field.name + ' ', input);
    span.appendChild(label);
    if (editable) {
      const write = document.createElement('button');
      write.textContent = 'Set';
      write.onclick = () => writeName(name, input.value, row);
      input.onkeydown = (event) => {
        if (event.key === 'Enter') write.click();
      };
      span.appendChild(write);
    }
  }
  return span;
}

async function writeName(name, text, row) {
  let value;
  try {
    value = parseNumber(text);
  } catch (error) {
    row.querySelector('.message').textContent = error.message;
    setStatus(name + ': ' + error.message, true);
    return;
  }
  await call('/api/map/write', {name: name, value: value});
}

// A map read or write: the register's value (only what was really read or
// written), or the failure on the row that asked (this tab's own results).
function applyMap(request, answer, wrote, own) {
  if (answer.registers) {  // the whole map
    const failed = new Set(answer.ok === false ? answer.failed || [] : []);
    for (const entry of answer.registers) {
      if (entry.value !== null) noteValue(entry.name, entry.value);
      if (own && (entry.value !== null || failed.has(entry.name)))
        showRowError(entry.name, failed.has(entry.name) ? failureText(answer) : '');
    }
    updateMapTable();
    return;
  }
  const reg = registerOf(request, answer);
  if (!reg) return;
  // This tab's row shows the result even where its control has the focus.
  const asked = own ? reg.name : null;
  if (answer.ok === false) {
    if (own) showRowError(reg.name, failureText(answer));
    updateMapTable(asked);  // the controls show the last value read again
    return;
  }
  // A write that landed shows the value read back after it, with a note
  // where that differs from what was written.
  if (own) showRowError(reg.name, answer.note || answer.read_back_error || '', true);
  const value = answer.read_back !== undefined ? answer.read_back
              : answer.register_value !== undefined ? answer.register_value : answer.values[0];
  noteValue(reg.name, value);
  updateMapTable(asked);
  if (wrote && readable(reg)) applyWriteToGrid(reg, value);
}

// The register a map request named (a failure before any exchange names no
// register in its answer), else the one the answer names.
function registerOf(request, answer) {
  const name = request.name || answer.field;
  if (name) return state.map.find((reg) => reg.name === name.split('.')[0]);
  return state.map.find((reg) => reg.register === answer.register && reg.width === answer.width);
}

function noteValue(name, value) {
  if (state.values[name] !== value) state.changed.add(name);
  else state.changed.delete(name);
  state.values[name] = value;
}

// A row's message: a failure (red), or a note on a write that was done.
function showRowError(name, text, note) {
  const row = $('reg-' + name);
  if (!row) return;
  const message = row.querySelector('.message');
  message.textContent = text;
  message.classList.toggle('error', !note);
}

// The values and the fields' controls; a control being typed in is left
// alone, but on the row named by asked.
function updateMapTable(asked) {
  for (const reg of state.map) {
    const row = $('reg-' + reg.name);
    if (!row) continue;
    const value = state.values[reg.name];
    const cell = row.cells[3];
    cell.textContent = !readable(reg) ? 'write-only' : value === undefined ? '?' : hex(value, reg.width / 4);
    cell.classList.toggle('changed', state.changed.has(reg.name));
    for (const field of reg.fields) {
      const input = $('field-' + reg.name + '.' + field.name).querySelector('input');
      if (input.type === 'checkbox') {
        input.indeterminate = value === undefined;  // never read
        input.checked = value !== undefined && fieldValue(value, field) === 1;
      } else if (document.activeElement !== input || reg.name === asked) {
        input.value = value === undefined ? '' : hex(fieldValue(value, field), fieldDigits(field));
      }
    }
  }
}

// --- Registers view: the grid ---------------------------------------------

function gridRequest() {
  const width = Number(document.querySelector('input[name=grid-width]:checked').value);
  return {first: parseNumber($('grid-first').value), count: parseNumber($('grid-count').value), width: width};
}

// A range read: every cell that was read shows its value, the failed ones
// XX, and the ones the map keeps from reads (write-only) --, as dump shows
// them.
function applyRange(answer) {
  if (!answer.values) return;
  const width = answer.width;
  const previous = state.grid && state.grid.first === answer.register && state.grid.width === width ? state.grid : null;
  const grid = {first: answer.register, width: width, values: answer.values, changed: new Set(),
                notRead: new Set((answer.not_read || []).map((reg) => reg - answer.register)),
                message: answer.ok === false ? failureText(answer) : ''};
  answer.values.forEach((value, i) => {
    if (previous && value !== null && previous.values[i] !== null && previous.values[i] !== undefined &&
        previous.values[i] !== value) grid.changed.add(i);
  });
  state.grid = grid;
  drawGrid();
}

function applyWriteToGrid(reg, value) {
  const grid = state.grid;
  if (!grid || grid.width !== reg.width) return;
  const i = reg.register - grid.first;
  if (i < 0 || i >= grid.values.length) return;
  if (grid.values[i] !== value) grid.changed.add(i);
  grid.values[i] = value;
  drawGrid();
}

function drawGrid() {
  const grid = state.grid;
  const table = $('grid');
  table.textContent = '';
  const perRow = grid.width === 16 ? 8 : 16;
  const digits = grid.width / 4;
  const header = table.insertRow();
  header.appendChild(document.createElement('th'));
  for (let column = 0; column < perRow; ++column) {
    const th = document.createElement('th');
    th.textContent = grid.width === 16 ? column.toString(16) + ',' + (column + 8).toString(16) : column.toString(16);
    header.appendChild(th);
  }
  if (grid.width === 8) {
    const th = document.createElement('th');
    th.textContent = '0123456789abcdef';
    header.appendChild(th);
  }
  const last = grid.first + grid.values.length - 1;
  for (let row = grid.first - (grid.first % perRow); row <= last; row += perRow) {
    const tr = table.insertRow();
    const th = document.createElement('th');
    th.textContent = row.toString(16).padStart(4, '0') + ':';
    tr.appendChild(th);
    let ascii = '';
    for (let reg = row; reg < row + perRow; ++reg) {
      const td = tr.insertCell();
      const i = reg - grid.first;
      if (i < 0 || i >= grid.values.length) {
        ascii += ' ';
        continue;
      }
      td.id = 'cell-' + reg.toString(16).padStart(4, '0');
      const value = grid.values[i];
      if (value === null && grid.notRead.has(i)) {
        td.textContent = '-'.repeat(digits);
        td.className = 'not-read';
        td.title = 'not read: write-only in the map';
        ascii += '-';
      } else if (value === null) {
        td.textContent = 'X'.repeat(digits);
        td.className = 'failed';
        td.title = grid.message;
        ascii += '.';
      } else {
        td.textContent = value.toString(16).padStart(digits, '0');
        if (grid.changed.has(i)) td.className = 'changed';
        ascii += value >= 0x20 && value < 0x7f ? String.fromCharCode(value) : '.';
      }
    }
    if (grid.width === 8) {
      const td = tr.insertCell();
      td.className = 'ascii';
      td.textContent = ascii;
    }
  }
}

// --- Watch view -------------------------------------------------------------
// The server samples (POST /api/watch): a round of reads every interval,
// one read per register, sent to every tab as a "sample" event, so the
// points come at the interval asked for whatever the tabs do. One watch per
// server, and every tab shows it: its items, its points, why it stopped.

const watch = {items: [], data: [], plot: null, running: false, id: 0, limit: 5000, interval: 0,
               drawPending: false, mapChanged: false, traceFetched: 0};
const watchColors = ['#1f6fb4', '#d2552b', '#2a9d4a', '#8e44ad', '#b8860b', '#17a2b8', '#c2185b', '#555'];

// An item is a register or field of the map ({name}) or a register by number
// ({register, width}), as the server takes it; its label names it on the page.
const watchLabel = (item) => item.name || hex(item.register, 4) + (item.width === 16 ? 'w' : '');
const watchItem = (asked) => Object.assign({label: watchLabel(asked)}, asked);
const watchAsked = (item) => (item.name ? {name: item.name} : {register: item.register, width: item.width});

// How many bits the item's values have: its field's or its register's.
function watchBits(item) {
  if (!item.name) return item.width;
  const [regName, fieldName] = item.name.split('.');
  const reg = state.map.find((other) => other.name === regName);
  if (!reg) return 16;
  const field = fieldName && reg.fields.find((other) => other.name === fieldName);
  return field ? field.high - field.low + 1 : reg.width;
}

function buildWatchChoices() {
  const box = $('watch-choices');
  box.textContent = '';
  for (const reg of state.map.filter(readable)) {
    box.appendChild(watchChoice({name: reg.name}));
    for (const field of reg.fields) box.appendChild(watchChoice({name: reg.name + '.' + field.name}));
  }
  showWatchChoices();
}

function watchChoice(asked) {
  const item = watchItem(asked);
  const label = document.createElement('label');
  const box = document.createElement('input');
  box.type = 'checkbox';
  box.dataset.watch = item.label;
  box.onchange = () => {
    if (box.checked) watch.items.push(item);
    else watch.items = watch.items.filter((other) => other.label !== item.label);
    resetWatchData();
  };
  label.append(box, ' ' + item.label);
  return label;
}

// The checkboxes as the items are: ticked, and locked while a watch runs.
function showWatchChoices() {
  if (state.stopped) return;  // the server is gone: everything stays disabled
  const labels = new Set(watch.items.map((item) => item.label));
  for (const item of watch.items) {
    if (item.name || document.querySelector('input[data-watch="' + item.label + '"]')) continue;
    $('watch-choices').appendChild(watchChoice(item));
  }
  for (const box of document.querySelectorAll('#watch-choices input')) {
    box.checked = labels.has(box.dataset.watch);
    box.disabled = watch.running;
  }
  for (const id of ['watch-register', 'watch-word', 'watch-add', 'watch-interval']) $(id).disabled = watch.running;
  $('watch-start').disabled = watch.running;
  $('watch-pause').disabled = !watch.running;
}

function showWatchMessage(text, failed) {
  const message = $('watch-message');
  message.textContent = text;
  message.className = failed ? 'error' : '';
}

function resetWatchData() {
  watch.data = [];
  if (watch.plot) {
    watch.plot.destroy();
    watch.plot = null;
  }
  $('watch-count').textContent = '';
  $('watch-rate').textContent = '';
}

// A "watch" or "sample" event from the server, for every tab.
function watchEvent(event) {
  if (event.event === 'watch') return adoptWatch(event);
  if (event.event !== 'sample' || event.watch !== watch.id || !watch.running) return;
  watch.data.push([new Date(event.time)].concat(event.values));
  if (watch.data.length > watch.limit) watch.data.shift();
  $('watch-count').textContent = watch.data.length + ' points';
  showWatchRate(event);
  if (event.error) showWatchMessage('a read failed (a gap in the plot): ' + event.error, true);
  // The Registers view shows what the watch read, redrawn when it changed.
  for (const [name, value] of Object.entries(event.registers || {})) {
    const before = [state.values[name], state.changed.has(name)];
    noteValue(name, value);
    if (before[0] !== value || before[1] !== state.changed.has(name)) watch.mapChanged = true;
  }
  if (!watch.plot) drawPlot();
  else if (!watch.drawPending) {  // at most one redraw a frame
    watch.drawPending = true;
    requestAnimationFrame(() => {
      watch.drawPending = false;
      drawPlot();
      if (watch.mapChanged) updateMapTable();
      watch.mapChanged = false;
    });
  }
  // The Trace view, if shown, follows once a second, not at every sample.
  if ($('view-trace').classList.contains('active') && performance.now() - watch.traceFetched > 1000) {
    watch.traceFetched = performance.now();
    fetchTrace();
  }
}

// The server's watch as a "watch" event or GET /api/watch tells it. A
// watch's stop is final: a later word of it running is an older one.
function adoptWatch(told) {
  if (told.watch < watch.id || (told.watch === watch.id && !watch.running && told.running)) return;
  const starting = told.running && !(told.watch === watch.id && watch.running);
  watch.id = told.watch;
  watch.running = told.running;
  if (starting) {
    const items = told.items.map(watchItem);
    const same = items.length === watch.items.length && items.every((item, i) => item.label === watch.items[i].label);
    watch.items = items;
    if (!same) resetWatchData();  // the same items go on where they paused
    watch.interval = told.interval;
    $('watch-interval').value = told.interval;
    showWatchMessage('', false);
  } else if (!told.running && told.reason) {
    if (!told.ok) showWatchMessage('stopped: ' + told.reason, true);
    else if (told.client !== clientId) showWatchMessage('paused in another tab', false);
    $('watch-rate').textContent = '';
  }
  showWatchChoices();
}

// The rate the server achieves, and a warning when it falls behind.
function showWatchRate(event) {
  const rate = $('watch-rate');
  rate.className = event.behind ? 'error' : 'hint';
  if (event.rate === null) rate.textContent = '';
  else if (!event.behind) rate.textContent = 'at ' + event.rate.toFixed(1) + ' a second';
  else {
    rate.textContent = 'cannot keep the ' + watch.interval + ' ms interval: ' + event.rate.toFixed(1) +
      ' points a second of the ' + (1000 / watch.interval).toFixed(1) + ' asked (a round of reads takes ' +
      event.read_ms.toFixed(1) + ' ms)';
  }
}

// One chart per item, each with its own value axis (a bit is not drawn on
// a 16-bit register's scale) and its legend above it, off the data. The
// charts share the rows; each shows its own column.
function drawPlot() {
  if (watch.data.length === 0 || watch.items.length === 0) return;
  const labels = watch.items.map((item) => item.label).join('\n');
  if (watch.plot && watch.plot.labels === labels) {
    for (const chart of watch.plot.charts) chart.updateOptions({file: watch.data});
    return;
  }
  if (watch.plot) watch.plot.destroy();
  const box = $('watch-plot');
  box.textContent = '';
  const charts = watch.items.map((item, i) => {
    const series = document.createElement('div');
    series.className = 'watch-series';
    const legend = document.createElement('div');
    legend.className = 'watch-legend';
    const chart = document.createElement('div');
    chart.className = 'watch-chart';
    chart.style.height = watch.items.length === 1 ? '320px' : '150px';
    series.append(legend, chart);
    box.appendChild(series);
    const bits = watchBits(item);
    const top = 2 ** bits - 1;
    const options = {
      labels: ['time'].concat(watch.items.map((other) => other.label)),
      visibility: watch.items.map((other, j) => j === i),
      colors: watch.items.map((other, j) => watchColors[j % watchColors.length]),
      labelsDiv: legend, legend: 'always', connectSeparatedPoints: false, drawPoints: true,
      stepPlot: bits < 8, axes: {y: {axisLabelWidth: 60}, x: {drawAxis: i === watch.items.length - 1}},
    };
    if (bits < 8) options.valueRange = [-0.1 * top, 1.1 * top];
    return new Dygraph(chart, watch.data, options);
  });
  watch.plot = {
    labels: labels,
    charts: charts,
    resize: () => charts.forEach((chart) => chart.resize()),
    destroy: () => {
      charts.forEach((chart) => chart.destroy());
      box.textContent = '';
    },
  };
}

function watchCsv() {
  const lines = [['time'].concat(watch.items.map((item) => item.label)).join(',')];
  for (const row of watch.data) lines.push([row[0].toISOString()].concat(row.slice(1).map((v) => v === null ? '' : v)).join(','));
  return lines.join('\n') + '\n';
}

function setupWatch() {
  $('watch-add').onclick = () => {
    try {
      const item = watchItem({register: parseNumber($('watch-register').value), width: $('watch-word').checked ? 16 : 8});
      if (watch.items.some((other) => other.label === item.label)) return;
      watch.items.push(item);
      showWatchChoices();
      resetWatchData();
    } catch (error) {
      setStatus(error.message, true);
    }
  };
  $('watch-start').onclick = async () => {
    if (watch.running) return;
    if (watch.items.length === 0) return showWatchMessage('tick a register or a field to watch', true);
    const text = $('watch-interval').value.trim();
    const interval = Number(text);
    if (text === '' || !Number.isInteger(interval)) {
      return showWatchMessage('not started: the interval must be a whole number of milliseconds', true);
    }
    const answer = await call('/api/watch', {items: watch.items.map(watchAsked), interval: interval});
    if (answer.ok === false) showWatchMessage('not started: ' + answer.error, true);
  };
  $('watch-pause').onclick = () => call('/api/watch/stop', {});
  $('watch-csv').onclick = () => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([watchCsv()], {type: 'text/csv'}));
    link.download = 'dravo-watch.csv';
    link.click();
    URL.revokeObjectURL(link.href);
  };
  // A watch already running (started in another tab) is shown at once.
  call('/api/watch').then((answer) => answer.ok && adoptWatch(answer.watch));
}

// --- Trace view ---------------------------------------------------------------

let traceBusy = false;
async function fetchTrace() {
  if (traceBusy) return;
  traceBusy = true;
  try {
    for (;;) {
      const answer = await call('/api/trace?after=' + state.traceAfter);
      if (!answer.ok || answer.entries.length === 0) break;
      for (const entry of answer.entries) state.trace.push(entry);
      state.traceAfter = answer.entries[answer.entries.length - 1].id;
      if (state.trace.length > 5000) state.trace.splice(0, state.trace.length - 5000);
      if (answer.entries.length < 2000) break;
    }
  } finally {
    traceBusy = false;
  }
  drawTrace();
}

// The digits of a result's numbers that are shown in hex, by member name
// ('value': as many as the register's width has; 'field': as few as need;
// 'range': a register's, or a device address's in detect's answer). Other
// members are counts, shown in decimal, except within one of these.
const hexMembers = {address_word: 4, register: 4, first: 'range', last: 'range', failed: 4, not_read: 4,
                    hw_address: 2, device_address: 2, found: 2, value: 'value', values: 'value',
                    register_value: 'value', mask: 'value', fields: 'field'};

// A result as JSON, but its registers, addresses and values in hex as the
// page shows them elsewhere.
function resultText(item, digits, width) {
  if (Array.isArray(item)) return '[' + item.map((each) => resultText(each, digits, width)).join(',') + ']';
  if (item !== null && typeof item === 'object') {
    const ownWidth = typeof item.width === 'number' ? item.width : width;
    const members = Object.entries(item).map(([key, each]) => {
      const kind = key in hexMembers ? hexMembers[key] : digits;
      const wanted = kind === 'value' ? ownWidth / 4 : kind === 'field' ? 1
                   : kind === 'range' ? ('found' in item ? 2 : 4) : kind;
      return JSON.stringify(key) + ':' + resultText(each, wanted, ownWidth);
    });
    return '{' + members.join(',') + '}';
  }
  if (typeof item === 'number' && digits) return hex(item, digits);
  return JSON.stringify(item);
}

function traceText(entry) {
  let text = entry.text;
  if (entry.kind === 'call' && entry.detail) {
    const detail = Object.assign({}, entry.detail);
    delete detail.command;
    delete detail.library_output;
    text += ' -> ' + resultText(detail, 0, 8);
  }
  return (entry.ms / 1000).toFixed(3) + ' ' + entry.kind + ': ' + text;
}

function drawTrace() {
  const filter = $('trace-filter').value.toLowerCase();
  const showSim = $('trace-sim').checked;
  const list = $('trace-list');
  list.textContent = '';
  let shown = 0;
  for (let i = state.trace.length - 1; i >= 0 && shown < 1000; --i) {
    const entry = state.trace[i];
    if (entry.kind === 'sim' && !showSim) continue;
    const text = traceText(entry);
    if (filter && !text.toLowerCase().includes(filter)) continue;
    const li = document.createElement('li');
    li.value = entry.id;
    li.className = entry.kind + (entry.ok ? '' : ' failed');
    li.textContent = text;
    list.appendChild(li);
    ++shown;
  }
}

// --- Live updates and the tabs ------------------------------------------------

function connectEvents() {
  const socket = openEvents();
  state.events = socket;
  socket.onopen = () => {
    $('connection').textContent = 'live';
    $('connection').className = 'badge live';
  };
  socket.onmessage = (message) => {
    const event = JSON.parse(message.data);
    if (event.event === 'stopped') return disconnected();
    if (event.event === 'sample' || event.event === 'watch') return watchEvent(event);
    if (event.event !== 'result') return;
    if (event.request && event.request.client === clientId) return;  // applied already
    apply(event.path, event.request || {}, event.response, false);
    fetchTrace();
  };
  socket.onclose = (event) => eventsClosed(event);
}

// Over its connection limit the server closes the WebSocket at once with
// code 1013 and the reason. Any other close is the server's end, unless it
// still answers.
async function eventsClosed(event) {
  if (state.stopped) return;
  if (event.code === 1013) return noLiveUpdates(event.reason || 'the server refused them for now');
  const answer = await call('/api/state');
  if (answer.unanswered) return disconnected();
  noLiveUpdates(answer.ok ? 'the server closed them (code ' + event.code + ')' : answer.error);
}

// The server runs, but this tab hears nothing of the other tabs' results.
function noLiveUpdates(reason) {
  if (state.stopped) return;
  $('connection').textContent = 'no live updates';
  $('connection').className = 'badge failed';
  $('no-live-updates').textContent = 'No live updates in this tab: ' + reason +
      '. What other tabs do does not show here; close the tabs you do not need and reload this one.';
  $('no-live-updates').hidden = false;
}

function disconnected() {
  if (state.stopped) return;
  state.stopped = true;
  watch.running = false;
  clearTimeout(watch.timer);
  $('connection').textContent = 'disconnected';
  $('connection').className = 'badge';
  $('disconnected').hidden = false;
  $('no-live-updates').hidden = true;
  if (state.board) showBoard();  // closed with the server
  for (const button of document.querySelectorAll('button, input')) button.disabled = true;
}

function showView(name) {
  for (const view of document.querySelectorAll('.view')) view.classList.toggle('active', view.id === 'view-' + name);
  for (const tab of document.querySelectorAll('nav button')) tab.classList.toggle('active', tab.dataset.view === name);
  if (name === 'trace') fetchTrace();
  if (name === 'watch' && watch.plot) watch.plot.resize();
  history.replaceState(null, '', '#' + name);
}

async function start() {
  for (const tab of document.querySelectorAll('nav button')) tab.onclick = () => showView(tab.dataset.view);
  $('stop').onclick = async () => {
    await call('/api/quit', {});
    disconnected();
  };
  $('board-open-button').onclick = () => call('/api/open', {});
  $('board-close-button').onclick = () => call('/api/close', {});
  $('detect-button').onclick = () => call('/api/detect', {});
  $('address-form').onsubmit = (event) => {
    event.preventDefault();
    try {
      call('/api/address', {device: parseNumber($('address-dev').value), hw: parseNumber($('address-hw').value)});
    } catch (error) {
      setStatus(error.message, true);
    }
  };
  $('map-read-all').onclick = () => call('/api/map/read', {});
  $('grid-form').onsubmit = (event) => {
    event.preventDefault();
    try {
      call('/api/read', gridRequest());
    } catch (error) {
      setStatus(error.message, true);
    }
  };
  $('trace-filter').oninput = drawTrace;
  $('trace-sim').onchange = drawTrace;
  setupWatch();
  connectEvents();
  const answer = await refreshState();
  // The open at start failed: its message at once, whatever the view.
  const failure = answer ? openFailure(answer.state) : '';
  if (failure) setStatus(failure, true);
  const wanted = location.hash.slice(1);
  showView(['board', 'registers', 'watch', 'trace'].includes(wanted) ? wanted : answer && answer.state.map ? 'registers' : 'board');
  fetchTrace();
}

start();
