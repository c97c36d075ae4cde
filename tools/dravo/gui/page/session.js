// The page's session with dravo gui. The token comes in the address dravo
// gui printed (/?token=T); it is kept in this tab's sessionStorage, taken
// out of the address bar, and sent with every API request (Authorization:
// Bearer T) and with the WebSocket (as its subprotocol "dravo-token.T").
// Never a cookie: a browser sends the cookies of a host to every port of
// it, so to any other local server the user visits. Without a token, or
// with one the server refuses, the page shows why and nothing else, and
// sends nothing more.
'use strict';

const session = (() => {
  const key = 'dravo-gui-token';
  const given = new URLSearchParams(location.search).get('token');
  if (given !== null) {
    sessionStorage.setItem(key, given);
    history.replaceState(null, '', location.pathname + location.hash);
  }
  // Hex digits, as dravo gui makes them: nothing else is sent.
  const token = sessionStorage.getItem(key) || '';
  return {
    key,
    token: /^[0-9a-f]+$/.test(token) ? token : '',
    refused: false,
    sockets: new Set(),
  };
})();

const noSession = 'no session: open the address with the token that dravo gui printed';

// The page without a session: the message alone, and nothing that waits.
function refuseSession(message) {
  if (session.refused) return;
  session.refused = true;
  sessionStorage.removeItem(session.key);
  for (const socket of session.sockets) {
    socket.onopen = socket.onmessage = socket.onerror = socket.onclose = null;
    socket.close();
  }
  session.sockets.clear();
  const shown = document.createElement('p');
  shown.id = 'no-session';
  shown.className = 'error';
  shown.style.padding = '1em';
  shown.textContent = message;
  document.body.replaceChildren(shown);
}

if (!session.token) {
  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', () => refuseSession(noSession));
  } else {
    refuseSession(noSession);
  }
}

// What never settles: a request of a page without a session waits for
// nothing.
const never = () => new Promise(() => {});

// fetch() with the token. A refused session shows its message, and the
// request never settles.
async function apiFetch(path, options) {
  if (!session.token || session.refused) return never();
  const headers = new Headers((options && options.headers) || {});
  headers.set('Authorization', 'Bearer ' + session.token);
  const response = await fetch(path, Object.assign({}, options, {headers}));
  if (response.status === 403) {
    const answer = await response.clone().json().catch(() => null);
    if (answer && typeof answer.error === 'string' && answer.error.startsWith('no session')) {
      refuseSession(answer.error);
      return never();
    }
  }
  return response;
}

// The WebSocket of the events, opened with the token; without a session an
// object that never opens.
function openEvents() {
  if (!session.token || session.refused) {
    return {readyState: WebSocket.CONNECTING, send() {}, close() {}};
  }
  const socket = new WebSocket('ws://' + location.host + '/api/events',
                               ['dravo-gui', 'dravo-token.' + session.token]);
  session.sockets.add(socket);
  socket.addEventListener('close', () => session.sockets.delete(socket));
  return socket;
}
