// Display entry (placeholder until the display lands).
import '../shared/styles.css';
document.getElementById('root')!.textContent = 'Lotto';
