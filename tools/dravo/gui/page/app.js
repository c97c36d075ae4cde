// The page of dravo gui. Every change of the board goes through the
// server's API; each result (this tab's or, over the WebSocket, another
// tab's) is applied in one place, apply(), so all tabs show the same board.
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
};

function parseNumber(text) {
  const value = Number(text.trim());
  if (!Number.isInteger(value) || value < 0) throw new Error('not a number: ' + text);
  return value;
}

function setStatus(text, failed) {
  const status = $('status');
  status.textContent = text;
  status.className = failed ? 'error' : '';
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
    answer = {ok: false, error: 'no answer from the server (' + error.message + ')'};
  }
  if (body !== undefined) {
    apply(path, body, answer);
    fetchTrace();
  }
  return answer;
}

function failureText(answer) {
  return answer.error + (answer.hint ? ' (hint: ' + answer.hint + ')' : '');
}

// A command's result, from this tab or another: what it read or wrote.
function apply(path, request, answer) {
  if (answer.opened) state.board && (state.board.open = true);
  if (answer.ok === false) setStatus(failureText(answer), true);
  else setStatus(describe(path, request, answer), false);
  if (path === '/api/open' || path === '/api/close' || path === '/api/address') refreshState();
  if (path === '/api/detect' && answer.found) showDetect(answer);
  if (path === '/api/read') applyRange(answer);
  if (path === '/api/map/read' || path === '/api/map/write') applyMap(answer, path === '/api/map/write');
  if (answer.opened && path !== '/api/open') refreshState();
}

function describe(path, request, answer) {
  if (path === '/api/map/write') return 'wrote ' + request.name + ' = ' + hex(request.value, 1);
  if (path === '/api/map/read') return request.name ? 'read ' + request.name : 'read the map';
  if (path === '/api/read') return 'read ' + answer.values.length + ' registers from ' + hex(answer.register, 4);
  if (path === '/api/address') return 'I2C address word ' + hex(answer.address_word, 4);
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

function showBoard() {
  const board = state.board;
  $('board-open').textContent = board.open ? 'open' : 'closed';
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

function fieldControl(reg, field, row) {
  const span = document.createElement('span');
  span.className = 'field';
  span.id = 'field-' + reg.name + '.' + field.name;
  const label = document.createElement('label');
  label.title = field.bits;
  const name = reg.name + '.' + field.name;
  if (field.high === field.low) {
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.disabled = !writable(reg) || !readable(reg);
    box.onchange = () => writeName(name, box.checked ? '1' : '0', row);
    label.append(box, ' ' + field.name);
    span.appendChild(label);
  } else {
    const input = document.createElement('input');
    input.type = 'number';
    input.min = 0;
    input.max = (1 << (field.high - field.low + 1)) - 1;
    input.disabled = !readable(reg);
    input.readOnly = !writable(reg);
    label.append(field.name + ' ', input);
    span.appendChild(label);
    if (writable(reg) && readable(reg)) {
      const write = document.createElement('button');
      write.textContent = 'Set';
      write.onclick = () => writeName(name, input.value, row);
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
    return;
  }
  await call('/api/map/write', {name: name, value: value});
}

// A map read or write: the register's value (only what was really read or
// written), or the failure on its row.
function applyMap(answer, wrote) {
  if (answer.registers) {  // the whole map
    for (const entry of answer.registers) {
      if (entry.value === null) continue;
      noteValue(entry.name, entry.value);
    }
    if (answer.ok === false) for (const name of answer.failed || []) showRowError(name, failureText(answer));
    updateMapTable();
    return;
  }
  const reg = registerOf(answer);
  if (!reg) return;
  if (answer.ok === false) {
    showRowError(reg.name, failureText(answer));
    updateMapTable();  // the controls show the last good value again
    return;
  }
  showRowError(reg.name, '');
  const value = answer.register_value !== undefined ? answer.register_value : answer.values[0];
  noteValue(reg.name, value);
  updateMapTable();
  if (wrote) applyWriteToGrid(reg, value);
}

function registerOf(answer) {
  if (answer.field) return state.map.find((reg) => reg.name === answer.field.split('.')[0]);
  return state.map.find((reg) => reg.register === answer.register && reg.width === answer.width);
}

function noteValue(name, value) {
  if (state.values[name] !== value) state.changed.add(name);
  else state.changed.delete(name);
  state.values[name] = value;
}

function showRowError(name, text) {
  const row = $('reg-' + name);
  if (row) row.querySelector('.message').textContent = text;
}

function updateMapTable() {
  for (const reg of state.map) {
    const row = $('reg-' + reg.name);
    if (!row) continue;
    const value = state.values[reg.name];
    const cell = row.cells[3];
    cell.textContent = !readable(reg) ? 'write-only' : value === undefined ? '?' : hex(value, reg.width / 4);
    cell.classList.toggle('changed', state.changed.has(reg.name));
    for (const field of reg.fields) {
      const input = $('field-' + reg.name + '.' + field.name).querySelector('input');
      if (value === undefined) continue;
      if (input.type === 'checkbox') input.checked = fieldValue(value, field) === 1;
      else if (document.activeElement !== input) input.value = fieldValue(value, field);
    }
  }
}

// --- Registers view: the grid ---------------------------------------------

function gridRequest() {
  const width = Number(document.querySelector('input[name=grid-width]:checked').value);
  return {first: parseNumber($('grid-first').value), count: parseNumber($('grid-count').value), width: width};
}

// A range read: every cell that was read shows its value, the failed ones XX.
function applyRange(answer) {
  if (!answer.values) return;
  const width = answer.width;
  const previous = state.grid && state.grid.first === answer.register && state.grid.width === width ? state.grid : null;
  const grid = {first: answer.register, width: width, values: answer.values, changed: new Set(),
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
      if (value === null) {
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

const watch = {items: [], data: [], timer: null, plot: null, running: false, limit: 5000};

function buildWatchChoices() {
  const box = $('watch-choices');
  box.textContent = '';
  for (const reg of state.map.filter(readable)) {
    box.appendChild(watchChoice({label: reg.name, name: reg.name, reg: reg}));
    for (const field of reg.fields) box.appendChild(watchChoice({label: reg.name + '.' + field.name, name: reg.name, reg: reg, field: field}));
  }
}

function watchChoice(item) {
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

function resetWatchData() {
  watch.data = [];
  if (watch.plot) {
    watch.plot.destroy();
    watch.plot = null;
  }
  $('watch-count').textContent = '';
}

async function watchTick() {
  // One read per register, whatever number of its fields are plotted.
  const reads = new Map();
  for (const item of watch.items) {
    if (reads.has(item.label.split('.')[0])) continue;
    const key = item.reg ? item.name : item.label;
    const answer = item.reg ? await call('/api/map/read', {name: item.name})
                            : await call('/api/read', {first: item.register, count: 1, width: item.width});
    reads.set(key, answer.ok === false || !answer.values ? null : answer.values[0]);
  }
  const row = [new Date()];
  for (const item of watch.items) {
    const value = reads.get(item.reg ? item.name : item.label);
    row.push(value === null || value === undefined ? null : item.field ? fieldValue(value, item.field) : value);
  }
  watch.data.push(row);
  if (watch.data.length > watch.limit) watch.data.shift();
  drawPlot();
  if (watch.running) watch.timer = setTimeout(watchTick, Math.max(20, Number($('watch-interval').value) || 200));
}

function drawPlot() {
  $('watch-count').textContent = watch.data.length + ' points';
  if (watch.data.length === 0 || watch.items.length === 0) return;
  const labels = ['time'].concat(watch.items.map((item) => item.label));
  if (!watch.plot || watch.plot.getLabels().length !== labels.length) {
    if (watch.plot) watch.plot.destroy();
    watch.plot = new Dygraph($('watch-plot'), watch.data, {labels: labels, connectSeparatedPoints: false,
                                                         drawPoints: true, legend: 'always'});
  } else {
    watch.plot.updateOptions({file: watch.data});
  }
}

function watchCsv() {
  const lines = [['time'].concat(watch.items.map((item) => item.label)).join(',')];
  for (const row of watch.data) lines.push([row[0].toISOString()].concat(row.slice(1).map((v) => v === null ? '' : v)).join(','));
  return lines.join('\n') + '\n';
}

function setupWatch() {
  $('watch-add').onclick = () => {
    try {
      const register = parseNumber($('watch-register').value);
      const width = $('watch-word').checked ? 16 : 8;
      const label = hex(register, 4) + (width === 16 ? 'w' : '');
      if (watch.items.some((item) => item.label === label)) return;
      watch.items.push({label: label, register: register, width: width});
      const choice = watchChoice({label: label, register: register, width: width});
      choice.querySelector('input').checked = true;
      $('watch-choices').appendChild(choice);
      resetWatchData();
    } catch (error) {
      setStatus(error.message, true);
    }
  };
  $('watch-start').onclick = () => {
    if (watch.running || watch.items.length === 0) return;
    watch.running = true;
    $('watch-start').disabled = true;
    $('watch-pause').disabled = false;
    watchTick();
  };
  $('watch-pause').onclick = () => {
    watch.running = false;
    clearTimeout(watch.timer);
    $('watch-start').disabled = false;
    $('watch-pause').disabled = true;
  };
  $('watch-csv').onclick = () => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([watchCsv()], {type: 'text/csv'}));
    link.download = 'dravo-watch.csv';
    link.click();
    URL.revokeObjectURL(link.href);
  };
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

function traceText(entry) {
  let text = entry.text;
  if (entry.kind === 'call' && entry.detail) {
    const detail = Object.assign({}, entry.detail);
    delete detail.command;
    delete detail.library_output;
    text += ' -> ' + JSON.stringify(detail);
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
  socket.onopen = () => {
    $('connection').textContent = 'live';
    $('connection').className = 'badge live';
  };
  socket.onmessage = (message) => {
    const event = JSON.parse(message.data);
    if (event.event === 'stopped') return disconnected();
    if (event.event !== 'result') return;
    if (event.request && event.request.client === clientId) return;  // applied already
    apply(event.path, event.request || {}, event.response);
    fetchTrace();
  };
  socket.onclose = () => disconnected();
}

function disconnected() {
  if (state.stopped) return;
  state.stopped = true;
  watch.running = false;
  clearTimeout(watch.timer);
  $('connection').textContent = 'disconnected';
  $('connection').className = 'badge';
  $('disconnected').hidden = false;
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
  const wanted = location.hash.slice(1);
  showView(['board', 'registers', 'watch', 'trace'].includes(wanted) ? wanted : answer && answer.state.map ? 'registers' : 'board');
  fetchTrace();
}

start();
