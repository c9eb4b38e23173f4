// Console entry: the page of the main window.
import '../shared/styles.css';
import { startConsole } from './startup';

startConsole(document.getElementById('root')!).catch((e) => console.error('The console could not start:', e));
