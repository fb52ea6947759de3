/*
 * The JRE's extension jars through the extension class loader over java.home's lib/ext: locale
 * data (collation, era names, break iterators, digits), the JCE provider and the zip file system;
 * with the argument "script", the script engine alone (its start-up takes the longest).
 */
import java.net.URI;
import java.nio.file.FileSystem;
import java.nio.file.FileSystems;
import java.nio.file.Files;
import java.nio.file.Path;
import java.text.BreakIterator;
import java.text.Collator;
import java.text.NumberFormat;
import java.text.SimpleDateFormat;
import java.util.Arrays;
import java.util.Collections;
import java.util.Date;
import java.util.Locale;
import java.util.TimeZone;
import javax.crypto.Cipher;
import javax.crypto.Mac;
import javax.crypto.spec.IvParameterSpec;
import javax.crypto.spec.SecretKeySpec;
import javax.script.ScriptEngine;
import javax.script.ScriptEngineManager;

public class ExtensionJars {
    public static void main(String[] args) throws Exception {
        ClassLoader ext = ClassLoader.getSystemClassLoader().getParent();
        String dirs = System.getProperty("java.ext.dirs");
        String home = System.getProperty("java.home");
        System.out.println("ext dirs start with the home's lib/ext "
                + dirs.startsWith(home + "/lib/ext"));
        if (args.length > 0 && args[0].equals("script")) {
            script(ext);
            return;
        }
        localeData();
        crypto(ext);
        zipFileSystem();
    }

    static void localeData() {
        // Danish sorts "aa" as the letter after z; Japanese puts each kana beside its twin.
        String[] danish = {"aa", "z", "a", "\u00e6"};
        Arrays.sort(danish, Collator.getInstance(new Locale("da", "DK")));
        System.out.println("da " + Arrays.toString(danish));
        String[] kana = {"\u30ab", "\u3042", "\u304b", "\u30a2"};
        Arrays.sort(kana, Collator.getInstance(Locale.JAPAN));
        System.out.println("ja " + Arrays.toString(kana));

        SimpleDateFormat era = new SimpleDateFormat("GGGG y", new Locale("ja", "JP", "JP"));
        era.setTimeZone(TimeZone.getTimeZone("UTC"));
        System.out.println("era " + era.format(new Date(0)) + " "
                + era.format(new Date(1500000000000L)));

        BreakIterator words = BreakIterator.getWordInstance(new Locale("th"));
        String thai = "\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35\u0e04\u0e23\u0e31\u0e1a";
        words.setText(thai);
        StringBuilder cut = new StringBuilder();
        for (int s = words.first(), e = words.next(); e != BreakIterator.DONE;
                s = e, e = words.next()) {
            cut.append('[').append(thai, s, e).append(']');
        }
        System.out.println("th " + cut);
        System.out.println("hi " + NumberFormat.getInstance(new Locale("hi", "IN")).format(1234));
    }

    static void crypto(ClassLoader ext) throws Exception {
        byte[] key = new byte[16], iv = new byte[16];
        for (int i = 0; i < 16; i++) {
            key[i] = (byte) i;
            iv[i] = (byte) (0xf0 + i);
        }
        Cipher aes = Cipher.getInstance("AES/CBC/PKCS5Padding");
        aes.init(Cipher.ENCRYPT_MODE, new SecretKeySpec(key, "AES"), new IvParameterSpec(iv));
        byte[] sealed = aes.doFinal("extension jars".getBytes("UTF-8"));
        aes.init(Cipher.DECRYPT_MODE, new SecretKeySpec(key, "AES"), new IvParameterSpec(iv));
        System.out.println("aes " + aes.getProvider().getName() + " " + hex(sealed) + " "
                + new String(aes.doFinal(sealed), "UTF-8"));
        System.out.println("provider from the extension loader "
                + (aes.getProvider().getClass().getClassLoader() == ext));
        Mac mac = Mac.getInstance("HmacSHA256");
        mac.init(new SecretKeySpec(key, "HmacSHA256"));
        System.out.println("hmac " + hex(mac.doFinal(iv)));
    }

    static void script(ClassLoader ext) throws Exception {
        ScriptEngine js = new ScriptEngineManager().getEngineByName("nashorn");
        js.put("name", "extension");
        System.out.println("nashorn " + js.eval("name.toUpperCase() + ' ' + (6 * 7)") + " "
                + js.eval("[3, 1, 2].sort().join('-')") + " "
                + (js.getClass().getClassLoader() == ext));
    }

    static void zipFileSystem() throws Exception {
        Path zip = Files.createTempFile("extension-jars", ".zip");
        Files.delete(zip);
        URI uri = URI.create("jar:" + zip.toUri());
        try (FileSystem fs = FileSystems.newFileSystem(uri,
                Collections.singletonMap("create", "true"))) {
            Files.createDirectory(fs.getPath("/dir"));
            Files.write(fs.getPath("/dir/note.txt"), "inside a zip".getBytes("UTF-8"));
        }
        try (FileSystem fs = FileSystems.newFileSystem(zip, null)) {
            Path note = fs.getPath("dir", "note.txt");
            System.out.println("zipfs " + new String(Files.readAllBytes(note), "UTF-8") + " "
                    + Files.size(note) + " " + fs.provider().getScheme());
        } finally {
            Files.delete(zip);
        }
    }

    static String hex(byte[] bytes) {
        StringBuilder s = new StringBuilder();
        for (byte b : bytes) {
            s.append(String.format("%02x", b));
        }
        return s.toString();
    }
}
