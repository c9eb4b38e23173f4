// Console entry (placeholder until the console lands).
import '../shared/styles.css';
document.getElementById('root')!.textContent = 'Administrador de juegos V0.1.0';
