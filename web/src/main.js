// Quelmar's page: a game against the engine or an analysis of the position
// on the board. The rules are chessops', the board chessground's; the
// engine runs in a worker (engine.js).
import { Chessground } from 'chessground';
import { Chess, castlingSide, normalizeMove } from 'chessops/chess';
import { chessgroundDests } from 'chessops/compat';
import { INITIAL_FEN, makeFen, parseFen } from 'chessops/fen';
import { parsePgn, startingPosition } from 'chessops/pgn';
import { makeSan, parseSan } from 'chessops/san';
import { makeSquare, parseSquare, parseUci } from 'chessops/util';
import { Engine } from './engine.js';

const $ = (id) => document.getElementById(id);

const ANALYSIS_LINES_MAX = 5;
const MATE_SCORE_CP = 10000;  // a mate drawn as this many centipawns
const GRAPH_CAP_CP = 1000;    // the graph and the bar stop at ten pawns

// The game: its start, its moves and what the engine thought of each.
const game = {
  startFen: INITIAL_FEN,
  chess960: false,
  moves: [],      // {uci, san, fen} per ply, fen the position after it
  evals: [],      // White's score in centipawns after each ply, or null
  startEval: undefined,  // White's score of the start position
  result: null,   // '1-0', '0-1', '1/2-1/2' once the game has ended
  reason: '',     // how it ended
  humanColor: 'white',
  clock: null,    // {white, black, inc} in milliseconds, or null at a fixed time a move
  running: null,  // the side whose clock runs, and since when
};

let position = Chess.default();
let engineReady = false;
let lastLines = [];

const board = Chessground($('board'), {
  movable: { free: false, color: 'white', showDests: true, events: { after: onBoardMove } },
  premovable: { enabled: false },
  animation: { duration: 150 },
});

const engine = new Engine(() => {
  engineReady = true;
  $('engine-name').textContent = `${engine.name}, ${threadsNote()}`;
  setStatus('Your move.');
  newGame();
});

function threadsNote() {
  if (!self.crossOriginIsolated) return 'one thread (the page is not cross-origin isolated)';
  return `up to ${navigator.hardwareConcurrency} threads`;
}

function mode() {
  return $('mode').value;
}

function setStatus(text) {
  $('status').textContent = text;
}

function ply() {
  return game.moves.length;
}

function currentFen() {
  return ply() === 0 ? game.startFen : game.moves[ply() - 1].fen;
}

function positionOf(fen) {
  return Chess.fromSetup(parseFen(fen).unwrap()).unwrap();
}

// UCI text of a move: chessops moves the king onto its rook when castling,
// which is how Chess960 writes it; standard chess names the king's square.
function uciOf(pos, move) {
  const side = castlingSide(pos, move);
  if (side !== undefined && !game.chess960) {
    const rank = move.from < 8 ? '1' : '8';
    return makeSquare(move.from) + (side === 'h' ? 'g' : 'c') + rank;
  }
  return makeSquare(move.from) + makeSquare(move.to);
}

function positionLine() {
  const moves = game.moves.map((m) => m.uci).join(' ');
  const start = game.startFen === INITIAL_FEN && !game.chess960 ? 'startpos' : `fen ${game.startFen}`;
  return `position ${start}${moves ? ' moves ' + moves : ''}`;
}

// ---- the board

function turnColor() {
  return position.turn;
}

function refreshBoard() {
  const humanMoves = mode() === 'analyse' || (game.result === null && turnColor() === game.humanColor);
  const last = game.moves[ply() - 1];
  board.set({
    fen: makeFen(position.toSetup()).split(' ')[0],
    turnColor: turnColor(),
    check: position.isCheck(),
    lastMove: last ? [last.uci.slice(0, 2), last.uci.slice(2, 4)] : undefined,
    movable: {
      color: humanMoves ? turnColor() : undefined,
      dests: humanMoves ? chessgroundDests(position, { chess960: game.chess960 }) : new Map(),
    },
  });
}

function onBoardMove(orig, dest) {
  const from = parseSquare(orig);
  const to = parseSquare(dest);
  let move = { from, to };
  const piece = position.board.get(from);
  // A pawn reaching the last rank becomes a queen.
  if (piece && piece.role === 'pawn' && (dest[1] === '8' || dest[1] === '1')) move.promotion = 'queen';
  move = normalizeMove(position, move);
  if (!position.isLegal(move)) {
    refreshBoard();
    return;
  }
  play(move);
  afterMove();
}

// ---- moves and the game's end

function play(move) {
  const uci = uciOf(position, move);
  const san = makeSan(position, move);
  position.play(move);
  game.moves.push({ uci, san, fen: makeFen(position.toSetup()) });
  game.evals.push(null);
}

function repetitionCount() {
  const key = (fen) => fen.split(' ').slice(0, 4).join(' ');
  const now = key(currentFen());
  let count = key(game.startFen) === now ? 1 : 0;
  for (const m of game.moves) if (key(m.fen) === now) count++;
  return count;
}

// The end the rules give the position on the board, or null.
function endByRules() {
  const winner = turnColor() === 'white' ? '0-1' : '1-0';
  if (position.isCheckmate()) return [winner, 'checkmate'];
  if (position.isStalemate()) return ['1/2-1/2', 'stalemate'];
  if (position.isInsufficientMaterial()) return ['1/2-1/2', 'insufficient material'];
  if (position.halfmoves >= 100) return ['1/2-1/2', 'fifty-move rule'];
  if (repetitionCount() >= 3) return ['1/2-1/2', 'threefold repetition'];
  return null;
}

function endGame(result, reason) {
  game.result = result;
  game.reason = reason;
  stopClock();
  engine.cancel();
  setStatus(`Game over: ${result} (${reason}).`);
}

function afterMove() {
  switchClock();
  renderMoves();
  refreshBoard();
  if (mode() === 'analyse') {
    analyse();
    return;
  }
  const end = endByRules();
  if (end) {
    endGame(...end);
    renderMoves();
    refreshBoard();
    return;
  }
  if (turnColor() !== game.humanColor) engineMove();
  else setStatus('Your move.');
}

// ---- the clock

function clockChoice() {
  const [kind, a, b] = $('clock').value.split(':');
  return { kind, a: Number(a), b: Number(b) };
}

function startClock() {
  const c = clockChoice();
  game.clock = c.kind === 'clock' ? { white: c.a * 1000, black: c.a * 1000, inc: c.b * 1000 } : null;
  game.running = null;
  renderClock();
}

function elapsedOnClock() {
  return game.running ? performance.now() - game.running.since : 0;
}

// The side to move's clock runs; the side that has just moved gains its
// increment.
function switchClock() {
  if (!game.clock || game.result !== null || mode() !== 'play') return;
  if (game.running) game.clock[game.running.side] += game.clock.inc - elapsedOnClock();
  game.running = { side: turnColor(), since: performance.now() };
  renderClock();
}

function stopClock() {
  if (game.clock && game.running) game.clock[game.running.side] -= elapsedOnClock();
  game.running = null;
  renderClock();
}

function timeLeft(side) {
  const running = game.running && game.running.side === side ? elapsedOnClock() : 0;
  return game.clock[side] - running;
}

function formatClock(ms) {
  const s = Math.max(0, Math.ceil(ms / 100) / 10);
  const minutes = Math.floor(s / 60);
  const seconds = (s - minutes * 60).toFixed(s < 10 ? 1 : 0).padStart(s < 10 ? 3 : 2, '0');
  return `${minutes}:${seconds}`;
}

function renderClock() {
  for (const side of ['white', 'black']) {
    const el = $(`clock-${side}`);
    if (!game.clock) {
      el.textContent = '';
      continue;
    }
    el.textContent = formatClock(timeLeft(side));
    el.classList.toggle('running', !!(game.running && game.running.side === side));
  }
}

setInterval(() => {
  if (!game.clock || !game.running || game.result !== null) return;
  renderClock();
  const side = game.running.side;
  if (timeLeft(side) <= 0) {
    endGame(side === 'white' ? '0-1' : '1-0', `${side} lost on time`);
    renderMoves();
    refreshBoard();
  }
}, 100);

// ---- the engine

function goLine() {
  const c = clockChoice();
  if (c.kind === 'movetime') return `go movetime ${c.a}`;
  const w = Math.max(1, Math.round(timeLeft('white')));
  const b = Math.max(1, Math.round(timeLeft('black')));
  return `go wtime ${w} btime ${b} winc ${game.clock.inc} binc ${game.clock.inc}`;
}

function applyLevel() {
  const level = $('level').value;
  engine.setOption('UCI_LimitStrength', level === 'full' ? 'false' : 'true');
  if (level !== 'full') engine.setOption('UCI_Elo', level);
  engine.setOption('MultiPV', 1);
}

function applyCommonOptions() {
  engine.setOption('UCI_Chess960', game.chess960 ? 'true' : 'false');
  engine.setOption('Threads', self.crossOriginIsolated ? Math.min(navigator.hardwareConcurrency, 8) : 1);
}

function engineMove() {
  applyCommonOptions();
  applyLevel();
  setStatus('Quelmar is thinking...');
  const searchedPly = ply();
  engine.search(positionLine(), goLine(), {
    onInfo: (info) => {
      // a bound is not the line's worth: the exact score follows
      if (info.score && !info.bound) noteEval(searchedPly, info.score);
    },
    onBest: (uci) => {
      if (game.result !== null || ply() !== searchedPly) return;
      const move = normalizeMove(position, parseUci(uci));
      if (!position.isLegal(move)) {
        setStatus(`The engine sent an illegal move: ${uci}`);
        return;
      }
      play(move);
      afterMove();
    },
  });
}

// A score from the side to move of the position after `plies` moves,
// kept as White's.
function whiteCentipawns(plies, score) {
  const cp = score.kind === 'mate' ? Math.sign(score.value) * MATE_SCORE_CP : score.value;
  return turnOf(plies) === 'white' ? cp : -cp;
}

function noteEval(plies, score) {
  const cp = whiteCentipawns(plies, score);
  if (plies === 0) game.startEval = cp;
  else game.evals[plies - 1] = cp;
  renderEval(cp, score, turnOf(plies));
  renderGraph();
}

function turnOf(plies) {
  return positionOf(plies === 0 ? game.startFen : game.moves[plies - 1].fen).turn;
}

function scoreText(score, turn) {
  const sign = turn === 'white' ? 1 : -1;
  if (score.kind === 'mate') return `#${sign * score.value}`;
  const v = (sign * score.value) / 100;
  return (v > 0 ? '+' : '') + v.toFixed(2);
}

function analyse() {
  if (!engineReady) return;
  applyCommonOptions();
  engine.setOption('UCI_LimitStrength', 'false');
  engine.setOption('MultiPV', $('multipv').value);
  const searchedPly = ply();
  const fenAtStart = currentFen();
  lastLines = [];
  engine.search(positionLine(), 'go infinite', {
    onInfo: (info) => {
      if (!info.pv || !info.score || info.bound || currentFen() !== fenAtStart) return;
      lastLines[info.multipv - 1] = info;
      renderLines(fenAtStart);
      if (info.multipv === 1) noteEval(searchedPly, info.score);
    },
  });
  setStatus('Analysing.');
}

// ---- what the page shows

function renderLines(fen) {
  const turn = positionOf(fen).turn;
  const list = $('lines');
  list.textContent = '';
  for (const info of lastLines.slice(0, ANALYSIS_LINES_MAX)) {
    if (!info) continue;
    const li = document.createElement('li');
    li.className = 'line';
    const pos = positionOf(fen);
    const sans = [];
    for (const uci of info.pv.slice(0, 12)) {
      const move = normalizeMove(pos, parseUci(uci));
      if (!pos.isLegal(move)) break;
      sans.push(makeSan(pos, move));
      pos.play(move);
    }
    li.textContent = `${scoreText(info.score, turn)}  (depth ${info.depth})  ${sans.join(' ')}`;
    list.appendChild(li);
  }
}

function renderEval(cp, score, turn) {
  const capped = Math.max(-GRAPH_CAP_CP, Math.min(GRAPH_CAP_CP, cp));
  // White's share of the bar, from a logistic of the score.
  const share = 1 / (1 + Math.exp(-capped / 250));
  $('evalbar-white').style.height = `${(share * 100).toFixed(1)}%`;
  $('evalbar-text').textContent = scoreText(score, turn);
}

function renderGraph() {
  const svg = $('graph');
  const w = 300;
  const h = 80;
  // A ply the engine has not scored keeps the score before it.
  let known = game.startEval ?? 0;
  const points = [known, ...game.evals].map((cp, i) => {
    if (cp !== null && cp !== undefined) known = cp;
    return [i, known];
  });
  const n = Math.max(points.length - 1, 1);
  const y = (cp) => h / 2 - (Math.max(-GRAPH_CAP_CP, Math.min(GRAPH_CAP_CP, cp)) / GRAPH_CAP_CP) * (h / 2 - 2);
  const path = points.map(([i, cp]) => `${((i / n) * w).toFixed(1)},${y(cp).toFixed(1)}`).join(' ');
  svg.innerHTML =
    `<line x1="0" y1="${h / 2}" x2="${w}" y2="${h / 2}" class="axis"/>` +
    `<polyline points="0,${h / 2} ${path} ${w},${h / 2}" class="area"/>` +
    `<polyline points="${path}" class="curve"/>`;
}

function renderMoves() {
  const list = $('moves');
  list.textContent = '';
  const startTurn = positionOf(game.startFen).turn;
  const startNumber = positionOf(game.startFen).fullmoves;
  game.moves.forEach((m, i) => {
    const whiteToMove = (i % 2 === 0) === (startTurn === 'white');
    const number = startNumber + Math.floor((i + (startTurn === 'white' ? 0 : 1)) / 2);
    if (whiteToMove || i === 0) {
      const num = document.createElement('span');
      num.className = 'number';
      num.textContent = whiteToMove ? `${number}.` : `${number}...`;
      list.appendChild(num);
    }
    const span = document.createElement('span');
    span.className = 'move';
    span.dataset.uci = m.uci;
    span.textContent = m.san;
    list.appendChild(span);
  });
  if (game.result) {
    const r = document.createElement('span');
    r.className = 'result';
    r.textContent = game.result;
    list.appendChild(r);
  }
  $('fen').value = currentFen();
  list.scrollTop = list.scrollHeight;
}

// ---- games: new, taken back, loaded

function chess960Fen(n) {
  // The start position of number n (0 to 959), by Scharnagl's numbering.
  const rank = Array(8).fill(null);
  const free = () => rank.map((p, i) => (p === null ? i : -1)).filter((i) => i >= 0);
  rank[2 * (n % 4) + 1] = 'b';
  n = Math.floor(n / 4);
  rank[2 * (n % 4)] = 'b';
  n = Math.floor(n / 4);
  rank[free()[n % 6]] = 'q';
  n = Math.floor(n / 6);
  const knights = [[0, 1], [0, 2], [0, 3], [0, 4], [1, 2], [1, 3], [1, 4], [2, 3], [2, 4], [3, 4]][n];
  const f = free();
  rank[f[knights[0]]] = 'n';
  rank[f[knights[1]]] = 'n';
  const [r1, k, r2] = free();
  rank[r1] = 'r';
  rank[k] = 'k';
  rank[r2] = 'r';
  const black = rank.join('');
  const files = 'abcdefgh';
  const castling = files[r2].toUpperCase() + files[r1].toUpperCase() + files[r2] + files[r1];
  return `${black}/pppppppp/8/8/8/8/PPPPPPPP/${black.toUpperCase()} w ${castling} - 0 1`;
}

function resetTo(fen, chess960) {
  engine.cancel();
  game.startFen = fen;
  game.chess960 = chess960;
  game.moves = [];
  game.evals = [];
  game.startEval = undefined;
  game.result = null;
  game.reason = '';
  lastLines = [];
  $('lines').textContent = '';
  position = positionOf(fen);
  engine.send('ucinewgame');
}

function newGame() {
  const chess960 = $('chess960').checked;
  const fen = chess960 ? chess960Fen(Math.floor(Math.random() * 960)) : INITIAL_FEN;
  resetTo(fen, chess960);
  const side = $('color').value;
  game.humanColor = side === 'random' ? (Math.random() < 0.5 ? 'white' : 'black') : side;
  board.set({ orientation: game.humanColor });
  startClock();
  begin();
}

// Starts play or analysis from the position on the board.
function begin() {
  renderMoves();
  renderGraph();
  refreshBoard();
  if (mode() === 'play' && game.clock && game.result === null) {
    game.running = { side: turnColor(), since: performance.now() };
    renderClock();
  }
  if (mode() === 'analyse') analyse();
  else if (turnColor() !== game.humanColor) engineMove();
  else setStatus('Your move.');
}

function takeBack() {
  if (ply() === 0) return;
  engine.cancel();
  // In a game, back to the person's last move; in analysis, one move.
  const count = Math.min(mode() === 'play' && turnColor() === game.humanColor ? 2 : 1, ply());
  game.moves.splice(ply() - count);
  game.evals.splice(game.evals.length - count);
  game.result = null;
  game.reason = '';
  position = positionOf(currentFen());
  stopClock();
  begin();
}

function loadFen(fen) {
  const setup = parseFen(fen.trim());
  if (setup.isErr) return setStatus(`Not a FEN: ${setup.error.message}`);
  const pos = Chess.fromSetup(setup.value);
  if (pos.isErr) return setStatus(`Not a legal position: ${pos.error.message}`);
  const normal = makeFen(pos.value.toSetup());
  resetTo(normal, $('chess960').checked);
  game.humanColor = pos.value.turn;
  startClock();
  begin();
}

function loadPgn(text) {
  const games = parsePgn(text);
  if (games.length === 0) return setStatus('No game in that PGN.');
  const g = games[0];
  const start = startingPosition(g.headers);
  if (start.isErr) return setStatus(`The PGN's start position is wrong: ${start.error.message}`);
  const chess960 = (g.headers.get('Variant') || '').toLowerCase().includes('960');
  resetTo(makeFen(start.value.toSetup()), chess960);
  for (const node of g.moves.mainline()) {
    const move = parseSan(position, node.san);
    if (!move) {
      setStatus(`Illegal move in the PGN: ${node.san}`);
      break;
    }
    play(move);
  }
  $('mode').value = 'analyse';
  startClock();
  begin();
}

function exportPgn() {
  const date = new Date().toISOString().slice(0, 10).replace(/-/g, '.');
  const you = 'You';
  const quelmar = engine.name || 'Quelmar';
  const white = game.humanColor === 'white' ? you : quelmar;
  const black = game.humanColor === 'white' ? quelmar : you;
  const result = game.result ?? '*';
  const headers = [
    ['Event', mode() === 'analyse' ? 'Analysis' : 'Game against Quelmar'],
    ['Site', 'Quelmar in the browser'],
    ['Date', date],
    ['White', white],
    ['Black', black],
    ['Result', result],
  ];
  if (game.chess960) headers.push(['Variant', 'Chess960']);
  if (game.startFen !== INITIAL_FEN || game.chess960) headers.push(['SetUp', '1'], ['FEN', game.startFen]);
  if (game.reason) headers.push(['Termination', game.reason]);
  const tokens = [];
  const start = positionOf(game.startFen);
  game.moves.forEach((m, i) => {
    const whiteMoves = (i % 2 === 0) === (start.turn === 'white');
    const number = start.fullmoves + Math.floor((i + (start.turn === 'white' ? 0 : 1)) / 2);
    if (whiteMoves) tokens.push(`${number}.`);
    else if (i === 0) tokens.push(`${number}...`);
    tokens.push(m.san);
  });
  tokens.push(result);
  const lines = [];
  let line = '';
  for (const t of tokens) {
    if (line.length + t.length + 1 > 79) {
      lines.push(line);
      line = t;
    } else line = line ? `${line} ${t}` : t;
  }
  lines.push(line);
  return headers.map(([k, v]) => `[${k} "${v}"]`).join('\n') + '\n\n' + lines.join('\n') + '\n';
}

// ---- the controls

$('newgame').onclick = newGame;
$('takeback').onclick = takeBack;
$('flip').onclick = () => board.toggleOrientation();
$('mode').onchange = () => {
  engine.cancel();
  // A game goes on from the position on the board, the person moving next.
  if (mode() === 'analyse') stopClock();
  else game.humanColor = turnColor();
  begin();
};
$('multipv').onchange = () => mode() === 'analyse' && analyse();
$('loadfen').onclick = () => loadFen($('fen').value);
$('loadpgn').onclick = () => loadPgn($('pgn').value);
$('exportpgn').onclick = () => {
  $('pgn').value = exportPgn();
};

setStatus('Loading the engine...');
renderGraph();
