// The page's side of the engine: its worker, the UCI lines to it, and one
// search at a time. A new search while one runs stops that one first and
// starts once its bestmove has come; the stopped search's lines are dropped.

export class Engine {
  constructor(onReady) {
    this.worker = new Worker('engine-worker.js');
    this.worker.onmessage = (event) => this.receive(event.data);
    this.current = null;   // the search running: {onInfo, onBest}
    this.next = null;      // the search to start when it has stopped
    this.stopping = false; // a stop has been sent to the running search
    this.onReady = onReady;
    this.options = {};     // option name -> the value last sent
    this.name = '';
    this.send('uci');
  }

  send(line) {
    this.worker.postMessage(line);
  }

  setOption(name, value) {
    if (this.options[name] === String(value)) return;
    this.options[name] = String(value);
    this.send(`setoption name ${name} value ${value}`);
  }

  // Starts a search of the given position lines and go line.
  search(position, go, handlers) {
    const job = { position, go, ...handlers };
    if (this.current === null) {
      this.start(job);
      return;
    }
    this.next = job;
    this.stop();
  }

  // Stops the running search; its bestmove is dropped.
  cancel() {
    this.next = null;
    if (this.current !== null) {
      this.current.cancelled = true;
      this.stop();
    }
  }

  stop() {
    if (this.current !== null && !this.stopping) {
      this.stopping = true;
      this.current.cancelled = true;
      this.send('stop');
    }
  }

  start(job) {
    this.current = job;
    this.stopping = false;
    this.send(job.position);
    this.send(job.go);
  }

  receive(line) {
    if (line.startsWith('id name ')) this.name = line.slice(8);
    if (line === 'uciok') this.send('isready');
    if (line === 'readyok' && this.onReady) {
      const ready = this.onReady;
      this.onReady = null;
      ready();
    }
    const job = this.current;
    if (job === null) return;
    if (line.startsWith('info ') && !job.cancelled && job.onInfo) job.onInfo(parseInfo(line));
    if (line.startsWith('bestmove')) {
      this.current = null;
      if (!job.cancelled && job.onBest) job.onBest(line.split(/\s+/)[1]);
      if (this.next !== null) {
        const next = this.next;
        this.next = null;
        this.start(next);
      }
    }
  }
}

// The fields of an info line that the page shows; score from the side to
// move, as the engine gives it. A score that failed high or low is only a
// bound on the line's worth: bound says so ('lower' or 'upper').
export function parseInfo(line) {
  const words = line.split(/\s+/);
  const info = { multipv: 1 };
  for (let i = 1; i < words.length; i++) {
    const word = words[i];
    if (word === 'pv') {
      info.pv = words.slice(i + 1);
      break;
    }
    if (word === 'score') {
      info.score = { kind: words[i + 1], value: Number(words[i + 2]) };
      i += 2;
    } else if (word === 'lowerbound' || word === 'upperbound') {
      info.bound = word === 'lowerbound' ? 'lower' : 'upper';
    } else if (['depth', 'multipv', 'nodes', 'nps', 'time'].includes(word)) {
      info[word] = Number(words[++i]);
    }
  }
  return info;
}
