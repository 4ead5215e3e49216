// The module's page script, loaded after the client runtime. The page's
// behaviour lives in the runtime's named behaviours; this only marks the
// page as the module's, for its style sheet.
document.documentElement.classList.add('quorvant');
