// Stand-in for the family's report server and PDF converter, started by the
// report tests under the name of the program it replaces ("Movex.exe",
// "zoredovadi.exe"). It notes every call in "chamadas.txt" of its working
// folder. As the converter it unscrambles its parameters, copies the source
// to the destination (with an "_images" folder for HTML) and answers "OK",
// or the text of "resposta.txt" when the folder has one.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string Le(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Two hex digits per character: the tests send ASCII parameters only.
std::string Desembaralha(const std::string& hex, const std::string& chave) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int c = std::stoi(hex.substr(i, 2), nullptr, 16);
        out += static_cast<char>(c ^ chave[(i / 2) % chave.size()]);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string nome = fs::path(argv[0]).filename().string();
    const std::string argumento = argc > 1 ? argv[1] : "";
    std::ofstream(fs::current_path() / "chamadas.txt", std::ios::app) << nome << '\t' << argumento << '\n';
    if (nome.rfind("Movex", 0) != 0) return 0;

    if (fs::exists("resposta.txt")) {
        std::cout << Le("resposta.txt");
        return 0;
    }
    const auto p = nlohmann::json::parse(Desembaralha(argumento, "plover81570423")).at(0);
    const std::string origem = p.at("ArqOrigem"), destino = p.at("ArqDestino"), tipo = p.at("Tipo");
    fs::copy_file(origem, destino, fs::copy_options::overwrite_existing);
    if (tipo == "HTML") {
        std::string imagens = destino;
        imagens.replace(imagens.rfind(".html"), 5, "_images");
        fs::create_directories(imagens);
        std::ofstream(fs::path(imagens) / "pagina1.png") << "png";
    }
    std::cout << "OK\n";
    return 0;
}
